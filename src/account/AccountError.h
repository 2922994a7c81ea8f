#pragma once

#include "model/Failure.h"

namespace kv::AccountError {

// The failures of the session API and of the browser sign-in, with the texts
// the user sees.

// A reply outside what was expected; 0 when the reply was not an HTTP reply.
Failure http(int status);
// A 401 ended the sign-in, or a request was made while signed out.
Failure signedOut();
// The user declined on the sign-in page. Shown, unlike Failure::cancelled().
Failure cancelled();
// The browser's callback did not match the sign-in that is waiting.
Failure badCallback();

bool isSignedOut(const Failure &failure);

} // namespace kv::AccountError
