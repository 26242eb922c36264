#pragma once
// Unpacking a setup archive with libarchive: every entry into a staging folder under the target,
// then moved over the target, overwriting. An entry with an absolute path, "..", a device or a
// symbolic link refuses the whole archive, and so does an entry whose place in the target passes
// a symbolic link; the target stays as it was.
//
// What it unpacks is bounded by what was signed: the manifest gives the archive's size (and its
// SHA-256, so every entry's stated size is signed too). An entry unpacks at most to the size its
// header states, and all of them together to at most SetupUnpackRatio times the archive's size
// and never past MaxSetupUnpackedBytes; an archive that would go further is refused before its
// entry is written past the bound.
#include <QString>

namespace nv::messaging {

inline constexpr qint64 SetupUnpackRatio = 100;
inline constexpr qint64 MaxSetupUnpackedBytes = 2LL * 1024 * 1024 * 1024;

// True when unpacked; false with `why` set, nothing changed in `target`. `signedSize` is the
// archive's size as the signed manifest gives it; an archive of another size is refused.
bool UnpackSetupArchive(const QString &archive, qint64 signedSize, const QString &target,
                        QString *why);

} // namespace nv::messaging
