#pragma once
// The maker's central server (Deployment.ini [Central Server]): the connection string of its
// database, with the ordinary login or with the publisher login, the only one that writes the
// central report definitions; and the upload access code of the deployment.
#include <QString>

namespace nv::core {

enum class CentralLogin {
    Ordinary, // [Central Server] "Login", "Password"
    Publish,  // [Central Server] "Publish Login", "Publish Password"
};

// The connection string of the central database; empty when [Central Server] lacks "Provider",
// "Server" or "Database", or, for the publisher, "Publish Login". On SQLite "Server" is the
// folder of the database file, which has no logins.
QString CentralConnectionString(CentralLogin login = CentralLogin::Ordinary);

// Whether the typed text is the deployment's upload access code ([Security] "Report Upload
// Code"), compared in constant time over the whole text. Without a configured code nothing
// matches.
bool UploadCodeMatches(const QString &typed);

} // namespace nv::core
