// tesmar-farm slurm on a private single-node Slurm cluster started here:
// munged, slurmctld and slurmd in the foreground, their key, sockets, state
// and logs in a temporary folder, stopped by their process ids whatever the
// test's outcome.
#include "farm_production.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The program's path, in PATH or the system's folders, or "". (Commands
// run in folders of this test's own: the build folder is every test's.)
std::string FindProgram(const std::string& name, const std::string& where)
{
    std::string out;
    if (RunCommand("sh -c 'command -v " + name + "'", where, nullptr, &out) == 0 && !out.empty())
        return out.substr(0, out.find('\n'));
    // Daemons are often installed in folders that are not in PATH, so these are tried by hand.
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/sbin/"})
        if (access((dir + name).c_str(), X_OK) == 0)
            return dir + name;
    return "";
}

// A TCP port nothing listens on now.
int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 in the address, which asks the kernel to pick a free one; getsockname then
    // tells which. The socket is closed again so that a daemon can bind the port. A result of 0
    // means that a call failed.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

// Polls `done` every 200 ms and returns true as soon as it holds. It is asked at least once, and
// the deadline is looked at only after a "no", so the time `done` itself takes counts too.
bool WaitFor(const std::function<bool()>& done, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

// Owns the daemons and their folder. Start may give up halfway; the destructor then stops just
// those that were spawned. The folder is a member, so it outlives the destructor's body and the
// daemons' files stay in place until they have ended.
class PrivateSlurmCluster {
public:
    // False with the reason when it could not start; `skip` when this
    // machine cannot run one at all (not root, Slurm not installed).
    bool Start(std::string* why, bool* skip);
    ~PrivateSlurmCluster();

private:
    TempDir dir{"slurm"};
    std::vector<pid_t> daemons;  // in starting order
    pid_t Spawn(const std::vector<std::string>& args, const std::string& log);
};

// Forks and runs args[0], which must be a full path as execv does not search PATH, with stdout and
// stderr both going to `log`. A program that cannot be run ends its child with 127, which shows
// here only as a wait in Start that times out.
pid_t PrivateSlurmCluster::Spawn(const std::vector<std::string>& args, const std::string& log)
{
    pid_t pid = fork();
    if (pid == 0) {
        FILE* out = freopen(dir.File(log).c_str(), "w", stdout);
        if (out)
            dup2(fileno(stdout), 2);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // _exit, not exit: the child is a copy of the test process and must not run its exit
        // handlers or flush its buffers.
        _exit(127);
    }
    // A failed fork gives -1, which must stay out of the list: kill(-1) would signal every process
    // it may reach.
    if (pid > 0)
        daemons.push_back(pid);
    return pid;
}

bool PrivateSlurmCluster::Start(std::string* why, bool* skip)
{
    *skip = true;
    if (geteuid() != 0) {
        *why = "the private Slurm cluster runs its daemons as root (as CI does); not root here";
        return false;
    }
    const std::string d = dir.Path();
    const std::string munged = FindProgram("munged", d), slurmctld = FindProgram("slurmctld", d),
                      slurmd = FindProgram("slurmd", d);
    if (munged.empty() || slurmctld.empty() || slurmd.empty() || FindProgram("sbatch", d).empty()) {
        *why = "Slurm or munge is not installed (scripts/install-deps.sh --farm installs them)";
        return false;
    }
    *skip = false;
    chmod(d.c_str(), 0700);
    {
        // Each byte is the low 8 bits of one random value. The block closes the stream, so the
        // whole key is on disk before munged reads it.
        std::random_device random;
        std::ofstream key(dir.File("munge.key"), std::ios::binary);
        for (int i = 0; i < 1024; ++i)
            key.put(char(random()));
    }
    chmod(dir.File("munge.key").c_str(), 0600);
    Spawn({munged, "--foreground", "--force", "--key-file=" + d + "/munge.key", "--socket=" + d + "/munge.sock",
           "--pid-file=" + d + "/munged.pid", "--log-file=" + d + "/munged.log", "--seed-file=" + d + "/munged.seed"},
          "munged.out");
    // Both Slurm daemons authenticate through this socket (AuthInfo below), so they are not
    // started until it exists.
    if (!WaitFor([&] { return fs::exists(d + "/munge.sock"); }, 20)) {
        *why = "munged did not start: " + ReadFileBytes(dir.File("munged.out"));
        return false;
    }
    std::string host;
    RunCommand("hostname -s", d, nullptr, &host);
    host = host.substr(0, host.find('\n'));
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    dir.Write("state/.keep", "");
    dir.Write("spool/.keep", "");
    // Every path lies in the temporary folder and both ports are picked afresh, to keep clear of a
    // Slurm already on the machine. This host is controller and only node at once. CR_Core hands
    // out single cores, so several tasks of the array can run side by side.
    dir.Write("slurm.conf",
              "ClusterName=tesmar\nSlurmctldHost=" + host + "\nSlurmUser=root\nSlurmdUser=root\n"
              "AuthType=auth/munge\nCredType=cred/munge\nAuthInfo=socket=" + d + "/munge.sock\n"
              "SlurmctldPort=" + std::to_string(FreePort()) + "\nSlurmdPort=" + std::to_string(FreePort()) + "\n"
              "StateSaveLocation=" + d + "/state\nSlurmdSpoolDir=" + d + "/spool\n"
              "SlurmctldPidFile=" + d + "/slurmctld.pid\nSlurmdPidFile=" + d + "/slurmd.pid\n"
              "SlurmctldLogFile=" + d + "/slurmctld.log\nSlurmdLogFile=" + d + "/slurmd.log\n"
              "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\n"
              "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/none\n"
              "JobCompType=jobcomp/none\nSchedulerType=sched/builtin\nSelectType=select/cons_tres\n"
              "SelectTypeParameters=CR_Core\nReturnToService=2\nMpiDefault=none\nSwitchType=switch/none\n"
              "NodeName=" + host + " CPUs=" + std::to_string(cpus > 0 ? cpus : 1) + " State=UNKNOWN\n"
              "PartitionName=farm Nodes=" + host + " Default=YES MaxTime=INFINITE State=UP\n");
    // Set in the test's own environment so that every later child inherits it: sinfo and squeue
    // here, and the sbatch that tesmar-farm calls.
    setenv("SLURM_CONF", dir.File("slurm.conf").c_str(), 1);
    // -D keeps a daemon in the foreground, so the process id from fork is the daemon's own and the
    // destructor can signal and reap it.
    Spawn({slurmctld, "-D", "-i", "-f", dir.File("slurm.conf")}, "slurmctld.out");
    Spawn({slurmd, "-D", "-f", dir.File("slurm.conf"), "-N", host}, "slurmd.out");
    std::string state;
    if (!WaitFor([&] {
            // Cleared so that each poll judges its own output alone. The test is for a prefix
            // because sinfo ends its line with a newline.
            state.clear();
            RunCommand("sinfo -h -N -o %t", d, nullptr, &state);
            return state.rfind("idle", 0) == 0;
        }, 60)) {
        *why = "the node did not come up (sinfo: \"" + state + "\"): " + ReadFileBytes(dir.File("slurmctld.log")) +
               ReadFileBytes(dir.File("slurmd.log"));
        return false;
    }
    return true;
}

PrivateSlurmCluster::~PrivateSlurmCluster()
{
    // Three entries mean that Start got as far as spawning the Slurm daemons; with fewer there is
    // no controller to ask about jobs.
    if (daemons.size() == 3) {
        // Jobs still queued or running go first, then the daemons.
        RunCommand("scancel --full --user=root", dir.Path());
        WaitFor([this] {
            std::string out;
            RunCommand("squeue -h", dir.Path(), nullptr, &out);
            return out.empty();
        }, 20);
    }
    // Last started, first stopped: munged goes last, as the other two authenticate through it.
    for (auto it = daemons.rbegin(); it != daemons.rend(); ++it) {
        kill(*it, SIGTERM);
        int status = 0;
        // waitpid with WNOHANG gives 0 while the daemon runs and its id once it has ended, and
        // reaps it. Until then the id cannot pass to another process, so the SIGKILL after 15 s
        // still hits the right one.
        if (!WaitFor([&] { return waitpid(*it, &status, WNOHANG) == *it; }, 15)) {
            kill(*it, SIGKILL);
            waitpid(*it, &status, 0);
        }
    }
    unsetenv("SLURM_CONF");
}

}  // namespace

TEST(Slurm, AJobArrayOfSegmentsAndItsJoinWriteTheWholeCapture)
{
    PrivateSlurmCluster cluster;
    std::string why;
    bool skip = false;
    if (!cluster.Start(&why, &skip)) {
        // A machine that cannot run a cluster skips the test; one that should but does not fails
        // it.
        if (skip)
            GTEST_SKIP() << why;
        FAIL() << why;
    }
    FarmProduction p;
    std::string err;
    ASSERT_EQ(p.Run("tesmar-capture", "--out whole", &err, "LP_NUM_THREADS=1"), 0) << err;
    const auto whole = FolderFiles(p.dir.File("whole"));

    // The nodes' tasks start X servers of their own. The output's name, in
    // the batch scripts, holds a space and a quote.
    std::string out;
    // The `env` argument lands right after the env command, so its -u option works here and
    // removes DISPLAY.
    ASSERT_EQ(p.Run("tesmar-farm", "slurm --segments 4 --out \"it's out\"", &err, "-u DISPLAY LP_NUM_THREADS=2", &out),
              0)
        << err << out;
    unsigned arrayId = 0, joinId = 0;
    // A result of 2 also proves the wording before each number, "4 segments of 4" included, since
    // sscanf stops at the first mismatch.
    ASSERT_EQ(sscanf(out.c_str(), "tesmar-farm: submitted 4 segments of 4 as job array %u and the join as job %u",
                     &arrayId, &joinId),
              2)
        << out;
    const std::string jobs = std::to_string(arrayId) + "," + std::to_string(joinId);
    EXPECT_NE(out.find("squeue -j " + jobs), std::string::npos) << out;
    EXPECT_NE(out.find("scontrol show job " + std::to_string(joinId)), std::string::npos) << out;
    // An empty queue says only that the jobs ended, not that they succeeded; the comparison below
    // decides that, and on a mismatch prints the join's log.
    EXPECT_TRUE(WaitFor([&] {
        std::string queue;
        RunCommand("squeue -h -j " + jobs, p.dir.Path(), nullptr, &queue);
        return queue.empty();
    }, 180)) << "the jobs did not finish";
    EXPECT_TRUE(FolderFiles(p.dir.File("it's out")) == whole)
        << "the join's output: "
        << ReadFileBytes(p.dir.File("it's out.segments/slurm-join-" + std::to_string(joinId) + ".out"));
    EXPECT_FALSE(fs::exists(p.dir.File("it's out.segments")));
}
