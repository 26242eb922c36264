#pragma once
// Unpacking a setup archive with libarchive: every entry into a staging folder under the target,
// then moved over the target, overwriting. An entry with an absolute path, "..", a device or a
// symbolic link refuses the whole archive, and so does an entry whose place in the target passes
// a symbolic link; the target stays as it was.
#include <QString>

namespace nv::messaging {

// True when unpacked; false with `why` set, nothing changed in `target`.
bool UnpackSetupArchive(const QString &archive, const QString &target, QString *why);

} // namespace nv::messaging
