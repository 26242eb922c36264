#pragma once
// The one-time move of the old USER passwords (as typed, or in the numeric form) to the password
// store's hashes.

namespace nv::shell {

// Once (Guncelleme/"User Sifreler Hashlendi" = "0"), in one transaction: each old SIFRESI becomes
// the hash of what the sign-in compares it with, SIFRESIFRELI true; hashes and empty values stay.
// A numeric value that does not decode stays as it is. A failure rolls back and is raised, and
// the key stays "0". Returns the number of rows hashed.
int MigrateUserPasswords();

} // namespace nv::shell
