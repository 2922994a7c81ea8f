/*
 * Makes the account and sign-in failures with the texts the user sees; isSignedOut recognises one
 * by comparing it with a freshly made signedOut().
 */
#include "account/AccountError.h"

namespace kv::AccountError {

Failure http(int status)
{
    Failure f;
    f.kind = Failure::Kind::Http;
    // For a reply that was not HTTP, status is 0, so the text reads "The account server returned
    // 0."
    f.text = QStringLiteral("The account server returned %1.").arg(status);
    f.status = status;
    return f;
}

Failure signedOut() { return Failure::account(QStringLiteral("You were signed out. Sign in again to keep syncing.")); }
Failure cancelled() { return Failure::account(QStringLiteral("Sign-in was cancelled.")); }
Failure badCallback() { return Failure::account(QStringLiteral("The browser sent back an unexpected response.")); }

bool isSignedOut(const Failure &failure) { return failure == signedOut(); }

} // namespace kv::AccountError
