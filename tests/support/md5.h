#pragma once
// MD5 (RFC 1321) of a byte string, as 32 lowercase hex digits: the hash
// ffmpeg's framemd5 gives a raw frame, computed without ffmpeg.
#include <cstddef>
#include <string>

std::string Md5Hex(const unsigned char* data, size_t size);
inline std::string Md5Hex(const std::string& bytes)
{
    return Md5Hex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
