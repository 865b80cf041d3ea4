/*
 * Reads a whole regular file within a size limit, and finds out whether a folder can be written in
 * by writing to it. Failures come back as phrases without a subject, such as "is not a regular
 * file"; an empty phrase means success. A file that doesn't exist sets missing instead of a fault.
 */
#include "platform/CheckedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {

std::string Because(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

} // namespace

CheckedRead ReadCheckedFile(const std::string& path, uintmax_t limit) {
    CheckedRead read;
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat can tell
    // what it is.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) read.missing = true;
        else read.fault = Because("cannot be read", errno);
        return read;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        read.fault = Because("cannot be read", errno);
    } else if (!S_ISREG(info.st_mode)) {
        read.fault = "is not a regular file";
    } else if (uintmax_t(info.st_size) > limit) {
        read.fault = "is larger than " + std::to_string(limit) + " bytes";
    } else {
        char piece[16384];
        for (;;) {
            // The local result named read hides the system call, hence the leading colons.
            const ssize_t got = ::read(fd, piece, sizeof piece);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                read.fault = Because("cannot be read", errno);
                break;
            }
            if (got == 0) break;
            read.text.append(piece, size_t(got));
            // Counted again because the file may grow after fstat, and some, as under /proc,
            // report size 0. With a limit of 100, exactly 100 bytes pass and 101 fail.
            if (read.text.size() > limit) {
                read.fault = "is larger than " + std::to_string(limit) + " bytes";
                break;
            }
        }
    }
    close(fd);
    // A caller never gets part of a file along with a fault.
    if (!read.fault.empty()) read.text.clear();
    return read;
}

std::string FolderWriteFault(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return "cannot be made: " + error.message();
    const std::string probe = (std::filesystem::path(folder) / (".write-check-" + std::to_string(getpid()))).string();
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return Because("cannot be written in", errno);
    // A full file system may still take the empty file; the byte and its
    // flush need room.
    const bool written = write(fd, "\n", 1) == 1 && fsync(fd) == 0;
    // Saved at once, since close and unlink may overwrite errno.
    const int writeError = errno;
    close(fd);
    unlink(probe.c_str());
    return written ? std::string() : Because("cannot be written in", writeError);
}

} // namespace platform
