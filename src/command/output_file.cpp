// POSIX: mkstemp, fsync of the file and of its folder, rename. Windows:
// output_file_win32.cpp.
#ifndef _WIN32

#include "command/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace tw::command {

namespace {

// The folder part of `path` ("." when it has none), for syncing the rename.
void FolderOf(const char* path, char* folder, size_t size) {
    const char* slash = strrchr(path, '/');
    if (slash == nullptr) {
        snprintf(folder, size, ".");
    } else if (slash == path) {
        snprintf(folder, size, "/");
    } else {
        snprintf(folder, size, "%.*s", static_cast<int>(slash - path), path);
    }
}

// The mode a plain fopen would have given a new file, or the mode of the file
// being replaced: a backup must stay as readable as it was.
mode_t ModeFor(const char* target) {
    struct stat st {};
    if (stat(target, &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void SyncFolder(const char* target) {
    char folder[kPathSize];
    FolderOf(target, folder, sizeof folder);
    int fd = open(folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);  // the rename is durable once the folder is; nothing to undo if not
    close(fd);
}

}  // namespace

bool OpenOutput(const char* target, OutputFile* out) {
    *out = OutputFile{};
    // Only a regular file is replaced: renaming over a folder fails late, and
    // over a device node (a link to /dev/full, say) would remove the node.
    struct stat st {};
    if (stat(target, &st) == 0 && !S_ISREG(st.st_mode)) return false;
    int n = snprintf(out->temp, sizeof out->temp, "%s.XXXXXX", target);
    if (n < 0 || static_cast<size_t>(n) >= sizeof out->temp) return false;
    snprintf(out->target, sizeof out->target, "%s", target);
    int fd = mkstemp(out->temp);
    if (fd < 0) {
        out->temp[0] = '\0';
        return false;
    }
    fchmod(fd, ModeFor(target));
    out->file = fdopen(fd, "wb");
    if (out->file == nullptr) {
        close(fd);
        unlink(out->temp);
        out->temp[0] = '\0';
        return false;
    }
    return true;
}

bool CommitOutput(OutputFile* out) {
    if (out->file == nullptr) return false;
    bool ok = ferror(out->file) == 0;
    ok = fflush(out->file) == 0 && ok;
    ok = fsync(fileno(out->file)) == 0 && ok;
    ok = fclose(out->file) == 0 && ok;
    out->file = nullptr;
    ok = ok && rename(out->temp, out->target) == 0;
    if (!ok) {
        unlink(out->temp);
        out->temp[0] = '\0';
        return false;
    }
    out->temp[0] = '\0';
    SyncFolder(out->target);
    return true;
}

void AbandonOutput(OutputFile* out) {
    if (out->file != nullptr) fclose(out->file);
    out->file = nullptr;
    if (out->temp[0] != '\0') unlink(out->temp);
    out->temp[0] = '\0';
}

}  // namespace tw::command

#endif  // _WIN32
