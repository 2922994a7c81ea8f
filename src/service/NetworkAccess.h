#pragma once

class QNetworkAccessManager;

namespace kv {

// The calling thread's network access manager (Qt allows one per thread),
// created at first use. The GUI thread's lives as long as the application;
// another QThread's until that thread finishes.
QNetworkAccessManager *networkAccessManager();

} // namespace kv
