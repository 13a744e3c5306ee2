/*
 * Hands the missing segments to Slurm as a job array, with a second job that joins them. Two
 * scripts in the staging folder run this same tool, one with task and the array index, the other
 * with join, and both carry the output and capture options given here. The array is submitted
 * first because the join's dependency needs its job id, which is read from sbatch's output. The
 * staging folder has to exist already, since the scripts are written into it.
 */
#include "submit_slurm.h"

#include "run_segments.h"
#include "staged_segments.h"

#include "support/tool_support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A command run with its output read; false with a message when it fails.
bool RunForOutput(const std::vector<std::string>& args, std::string* out, std::string* error)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *error = std::string("cannot make a pipe: ") + strerror(errno);
        return false;
    }
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Only standard output goes into the pipe; errors keep going where this tool's own do,
        // which is why the failure message says they are above.
        dup2(fds[1], 1);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        fprintf(stderr, "tesmar-farm: cannot run %s: %s\n", argv[0], strerror(errno));
        _exit(127);
    }
    // While this end stayed open here, the read below would never see the end of the output.
    close(fds[1]);
    char buffer[4096];
    ssize_t got;
    // Reading to the end comes before waitpid because a child blocked on a full pipe would never
    // exit. An interrupted read is tried again.
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            out->append(buffer, size_t(got));
    close(fds[0]);
    int status = 0;
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = args[0] + " failed" + (pid > 0 && WIFEXITED(status) ? " (exit status " +
                                        std::to_string(WEXITSTATUS(status)) + ")" : std::string()) +
                 "; its messages are above";
        return false;
    }
    return true;
}

// A batch script that runs this tool with `args`, each quoted.
bool WriteScript(const std::string& path, const std::vector<std::string>& args, std::string* error)
{
    // exec puts the farm in the shell's place, so its exit status is the job's, which the join's
    // dependency goes by.
    std::string text = "#!/bin/sh\n# Written by tesmar-farm slurm.\nexec";
    // The array index is left for the shell to expand in each task; the other arguments are quoted
    // so that they arrive as given.
    for (const std::string& a : args)
        text += " " + (a == "$SLURM_ARRAY_TASK_ID" ? "\"$SLURM_ARRAY_TASK_ID\"" : ShellQuote(a));
    text += "\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Closing first flushes the buffer, so a write that fails only then is still caught.
    if (!out || chmod(path.c_str(), 0755) != 0) {
        *error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}

// The farm's arguments for a task or the join: the capture's options as given.
std::vector<std::string> FarmArguments(const FarmOptions& o)
{
    std::vector<std::string> args = o.captureArgs;
    // Passed on only when given; otherwise the task and the join each work out the output
    // themselves.
    if (o.hasOut) {
        args.push_back("--out");
        args.push_back(o.outDir);
    }
    if (WritesVideo(o)) {
        args.push_back("--video");
        args.push_back(o.videoPath);
    }
    return args;
}

// "123" or "123;cluster" from sbatch --parsable.
std::string JobId(const std::string& out)
{
    // For "123;cluster" this leaves "123". Anything that is not all digits gives an empty string,
    // which stops the submission when it is the array's id.
    std::string id = out.substr(0, out.find_first_of(";\n"));
    return id.find_first_not_of("0123456789") == std::string::npos ? id : "";
}

}  // namespace

bool SubmitToSlurm(const FarmOptions& o, const std::vector<uint32_t>& todo, std::string* error)
{
    const std::string stage = fs::absolute(StagingFolder(o)).string();
    const std::string farm = SiblingTool("tesmar-farm");
    const std::string here = fs::current_path().string();
    const std::vector<std::string> common = FarmArguments(o);

    std::vector<std::string> task = {farm, "task", "$SLURM_ARRAY_TASK_ID", "--segments", std::to_string(o.segments)};
    task.insert(task.end(), common.begin(), common.end());
    std::vector<std::string> join = {farm, "join"};
    join.insert(join.end(), common.begin(), common.end());
    const std::string taskScript = stage + "/task.sh", joinScript = stage + "/join.sh";
    if (!WriteScript(taskScript, task, error) || !WriteScript(joinScript, join, error))
        return false;

    // Both jobs start in the current directory, so relative paths in the options mean there what
    // they mean here.
    std::vector<std::string> sbatch = {"sbatch", "--parsable", "--chdir=" + here};
    if (!o.partition.empty())
        sbatch.push_back("--partition=" + o.partition);
    sbatch.insert(sbatch.end(), o.sbatchArgs.begin(), o.sbatchArgs.end());

    std::string array = "--array=";
    // Array indexes are segment numbers: with 2, 5 and 7 to do this gives --array=2,5,7.
    for (size_t i = 0; i < todo.size(); ++i)
        array += (i ? "," : "") + std::to_string(todo[i]);
    std::vector<std::string> segments = sbatch;
    // sbatch fills in %A with the array's job id and %a with the index. The script comes last, as
    // sbatch hands whatever follows it to the script.
    segments.insert(segments.end(), {array, "--job-name=tesmar-farm-segments",
                                     "--output=" + stage + "/slurm-%A_%a.out", taskScript});
    std::string out;
    if (!RunForOutput(segments, &out, error))
        return false;
    const std::string arrayId = JobId(out);
    if (arrayId.empty()) {
        *error = "sbatch gave no job id: \"" + out + "\"";
        return false;
    }
    std::vector<std::string> joining = sbatch;
    // afterok holds the join until every array task has exited with 0. If one fails, that can no
    // longer happen, and --kill-on-invalid-dep=yes cancels the join instead of leaving it pending.
    joining.insert(joining.end(), {"--dependency=afterok:" + arrayId, "--kill-on-invalid-dep=yes",
                                   "--job-name=tesmar-farm-join", "--output=" + stage + "/slurm-join-%j.out",
                                   joinScript});
    out.clear();
    if (!RunForOutput(joining, &out, error))
        return false;
    const std::string joinId = JobId(out);
    printf("tesmar-farm: submitted %zu segment%s of %u as job array %s and the join as job %s\n", todo.size(),
           todo.size() == 1 ? "" : "s", o.segments, arrayId.c_str(), joinId.c_str());
    printf("follow them with: squeue -j %s,%s\n", arrayId.c_str(), joinId.c_str());
    printf("                  scontrol show job %s\n", joinId.c_str());
    printf("each task's output is %s/slurm-%s_K.out\n", stage.c_str(), arrayId.c_str());
    fflush(stdout);
    return true;
}
