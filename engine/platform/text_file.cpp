/*
 * Turns CR LF into LF in two ways: a stream that converts while it is read, and a whole-file read
 * that converts in memory afterwards. Both open the file in binary mode, so the conversion here
 * sees the bytes as stored.
 */
#include "platform/text_file.h"

#include "platform/paths.h"

#include <cstring>

namespace {

struct TextCookie {
    FILE* file;
    int pending;  // a byte read ahead after a CR, or EOF
};

ssize_t TextRead(void* cookie, char* buf, size_t size)
{
    TextCookie* c = static_cast<TextCookie*>(cookie);
    size_t n = 0;
    while (n < size) {
        int ch;
        if (c->pending != EOF) {
            ch = c->pending;
            c->pending = EOF;
        } else {
            ch = getc(c->file);
        }
        if (ch == EOF)
            break;
        if (ch == '\r') {
            // Looking one byte past the CR joins a pair even when buf ends between its halves. In
            // CR CR LF the second CR waits in pending, then pairs with the LF.
            int next = getc(c->file);
            if (next == '\n') {
                ch = '\n';
            } else {
                c->pending = next;  // lone CR stays; EOF simply ends
            }
        }
        buf[n++] = char(ch);
    }
    return ssize_t(n);
}

int TextClose(void* cookie)
{
    TextCookie* c = static_cast<TextCookie*>(cookie);
    int rc = fclose(c->file);
    delete c;
    return rc;
}

}  // namespace

FILE* OpenTextFile(const char* name)
{
    FILE* raw = OpenDataFile(name, "rb");
    if (!raw)
        return nullptr;
    cookie_io_functions_t io = {TextRead, nullptr, nullptr, TextClose};
    TextCookie* cookie = new TextCookie{raw, EOF};
    FILE* f = fopencookie(cookie, "r", io);
    if (!f) {
        // With no stream to run TextClose, the file and the cookie are released here.
        fclose(raw);
        delete cookie;
    }
    return f;
}

bool ReadTextFile(const char* name, std::string* contents)
{
    FILE* f = OpenDataFile(name, "rb");
    if (!f)
        return false;
    std::string data;
    bool ok = ReadAndCloseStream(f, &data);
    // CR LF -> LF in place.
    size_t out = 0;
    // out never passes i, so no unread byte is overwritten: "a", CR, LF, "b" shrinks from 4 bytes
    // to 3.
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
            continue;
        data[out++] = data[i];
    }
    data.resize(out);
    contents->swap(data);
    return ok;
}
