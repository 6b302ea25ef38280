#include "command/output_file.h"

#include <cstdio>

#include "command/output_file_platform.h"

namespace tw::command {

bool OpenOutput(const char* target, OutputFile* out) {
    *out = OutputFile{};
    // Only a regular file is replaced: renaming over a folder fails late, and
    // over a device node (a link to /dev/full, say) would remove the node.
    if (!IsReplaceable(target)) return false;
    int n = snprintf(out->target, sizeof out->target, "%s", target);
    if (n < 0 || static_cast<size_t>(n) >= sizeof out->target) return false;
    return OpenTemporary(out);
}

bool CommitOutput(OutputFile* out) {
    if (out->file == nullptr) return false;
    bool ok = ferror(out->file) == 0;
    ok = fflush(out->file) == 0 && ok;
    ok = SyncFile(out->file) && ok;
    ok = fclose(out->file) == 0 && ok;
    out->file = nullptr;
    ok = ok && ReplaceTarget(out->temp, out->target);
    if (!ok) RemoveTemporary(out->temp);
    out->temp[0] = '\0';
    return ok;
}

void AbandonOutput(OutputFile* out) {
    if (out->file != nullptr) fclose(out->file);
    out->file = nullptr;
    if (out->temp[0] != '\0') RemoveTemporary(out->temp);
    out->temp[0] = '\0';
}

}  // namespace tw::command
