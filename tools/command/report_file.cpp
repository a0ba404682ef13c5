#include "command/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace tarvello::simtool {

namespace {

std::string unwritable(const std::string& target, int error) {
    return target + ": cannot be written: " + std::strerror(error);
}

// The file the report replaces: a symbolic link stays a link and its target is replaced.
std::string resolved(const std::string& target) {
    std::error_code code;
    const auto path = std::filesystem::canonical(target, code);
    return code ? target : path.string();
}

// The longest name the folder takes.
std::size_t longestName(const std::filesystem::path& folder) {
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

// The file's name cut, where it must be, so that the temporary name fits in its folder too.
std::string temporaryBeside(const std::string& file) {
    static std::atomic<int> count{0};
    const std::filesystem::path path(file);
    const std::string suffix =
        ".tarvello-sim-" + std::to_string(::getpid()) + "-" + std::to_string(++count);
    std::string name = path.filename().string();
    const std::size_t room = longestName(path.parent_path()) - 1 - suffix.size();
    if (name.size() > room) {
        // Cut before a continuation byte, so that the name stays UTF-8.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xc0u) == 0x80u) --cut;
        name.resize(cut);
    }
    return (path.parent_path() / ("." + name + suffix)).string();
}

// "TARGET: cannot be written: …" for a file that its folder does not let be made or replaced:
// the folder is named, since the file itself may well be writable.
std::string folderRefuses(const std::string& target, const std::string& file, int error) {
    if (error != EACCES && error != EPERM && error != EROFS) return unwritable(target, error);
    const auto folder = std::filesystem::absolute(file).lexically_normal().parent_path();
    return target + ": cannot be written: its folder " + folder.string() + " takes no new file (" +
           std::strerror(error) + ")";
}

// 0 when every byte went out, else the system's error number.
int writeAll(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = ::write(descriptor, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return wrote < 0 ? errno : EIO;
        done += static_cast<std::size_t>(wrote);
    }
    return 0;
}

int writeInPlace(const std::string& target, const std::string& text) {
    const int descriptor = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) return errno;
    int error = writeAll(descriptor, text);
    if (::close(descriptor) != 0 && error == 0) error = errno;
    return error;
}

// A new file keeps the mode of the one it replaces; without one, the umask decides.
int writeAndRename(const std::string& file, const std::string& text) {
    const std::string temporary = temporaryBeside(file);
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return errno;
    int error = writeAll(descriptor, text);
    struct stat old {};
    if (error == 0 && ::stat(file.c_str(), &old) == 0 &&
        ::fchmod(descriptor, old.st_mode & 07777) != 0) {
        error = errno;
    }
    if (error == 0 && ::fsync(descriptor) != 0) error = errno;
    if (::close(descriptor) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.c_str());
    return error;
}

// Creating and removing a file beside the target tries the directory without touching it.
int directoryRefuses(const std::string& file) {
    const std::string temporary = temporaryBeside(file);
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) return errno;
    ::close(descriptor);
    ::unlink(temporary.c_str());
    return 0;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool namesTheInput(const struct stat& target, const std::optional<std::string>& input,
                   bool stdinIsInput) {
    struct stat scenario {};
    if (input) return ::stat(input->c_str(), &scenario) == 0 && sameFile(target, scenario);
    return stdinIsInput && ::fstat(STDIN_FILENO, &scenario) == 0 && sameFile(target, scenario);
}

// A name of an open descriptor is written through it, as the shell opened it (appending, say):
// opened afresh, or resolved to its file and replaced, it would lose what the file held.
std::string descriptorFault(const std::string& target, int descriptor,
                            const std::optional<std::string>& input, bool stdinIsInput) {
    const std::string named = target + ": descriptor " + std::to_string(descriptor);
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0) return named + " is not open";
    if ((flags & O_ACCMODE) == O_RDONLY) return named + " is open for reading only";
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && namesTheInput(status, input, stdinIsInput)) {
        return target + ": is the scenario itself: the report would replace it";
    }
    return "";
}

bool digitsOnly(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::optional<int> descriptorNamed(const std::string& name) {
    struct stat descriptors {};
    if (::stat("/dev/fd", &descriptors) != 0) return std::nullopt;
    std::filesystem::path path(name);
    // As many links as the system follows in one path.
    for (int link = 0; link < 40; ++link) {
        const auto folder = path.has_parent_path() ? path.parent_path() : ".";
        const std::string last = path.filename().string();
        struct stat status {};
        if (digitsOnly(last) && ::stat(folder.c_str(), &status) == 0 &&
            sameFile(status, descriptors)) {
            return std::stoi(last);
        }
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return std::nullopt;
        std::error_code code;
        const auto target = std::filesystem::read_symlink(path, code);
        if (code) return std::nullopt;
        path = target.is_absolute() ? target : folder / target;
    }
    return std::nullopt;
}

std::string reportTargetFault(const std::string& target, const std::optional<std::string>& input,
                              bool stdinIsInput) {
    if (const auto descriptor = descriptorNamed(target)) {
        return descriptorFault(target, *descriptor, input, stdinIsInput);
    }
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT) return unwritable(target, errno);
        // Written through, a dangling link would become a file and its target stay missing.
        if (::lstat(target.c_str(), &status) == 0) {
            return target + ": is a symbolic link to a file that is not there";
        }
        const int error = directoryRefuses(target);
        return error ? folderRefuses(target, target, error) : "";
    }
    if (namesTheInput(status, input, stdinIsInput)) {
        return target + ": is the scenario itself: the report would replace it";
    }
    if (S_ISDIR(status.st_mode)) return unwritable(target, EISDIR);
    // A pipe's reader may never come; a device such as /dev/null takes the report as it is.
    if (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode)) {
        return target + ": is not a regular file";
    }
    if (::access(target.c_str(), W_OK) != 0) return unwritable(target, errno);
    // A device is written in place: its directory (/dev) takes no temporary file, nor should.
    if (S_ISCHR(status.st_mode)) return "";
    const std::string file = resolved(target);
    const int error = directoryRefuses(file);
    return error ? folderRefuses(target, file, error) : "";
}

bool namesStandardOutput(const std::string& target) {
    struct stat named {};
    struct stat output {};
    return ::stat(target.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
           sameFile(named, output);
}

std::string writeReportFile(const std::string& target, const std::string& text) {
    if (const auto descriptor = descriptorNamed(target)) {
        const int error = writeAll(*descriptor, text);
        return error ? unwritable(target, error) : "";
    }
    struct stat status {};
    const bool device = ::stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
    const int error = device ? writeInPlace(target, text) : writeAndRename(resolved(target), text);
    return error ? unwritable(target, error) : "";
}

}  // namespace tarvello::simtool
