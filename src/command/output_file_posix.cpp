// POSIX: mkstemp, fsync of the file and of its folder, rename.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "command/output_file_platform.h"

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

bool IsReplaceable(const char* target) {
    struct stat st {};
    return stat(target, &st) != 0 || S_ISREG(st.st_mode);
}

bool OpenTemporary(OutputFile* out) {
    int n = snprintf(out->temp, sizeof out->temp, "%s.XXXXXX", out->target);
    if (n < 0 || static_cast<size_t>(n) >= sizeof out->temp) {
        out->temp[0] = '\0';
        return false;
    }
    int fd = mkstemp(out->temp);
    if (fd < 0) {
        out->temp[0] = '\0';
        return false;
    }
    fchmod(fd, ModeFor(out->target));
    out->file = fdopen(fd, "wb");
    if (out->file == nullptr) {
        close(fd);
        unlink(out->temp);
        out->temp[0] = '\0';
        return false;
    }
    return true;
}

bool SyncFile(FILE* f) { return fsync(fileno(f)) == 0; }

bool ReplaceTarget(const char* temp, const char* target) {
    if (rename(temp, target) != 0) return false;
    SyncFolder(target);
    return true;
}

void RemoveTemporary(const char* temp) { unlink(temp); }

}  // namespace tw::command

#endif  // _WIN32
