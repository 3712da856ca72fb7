#pragma once
// Checks an offline signed-transaction export the way a receiving party would, with nothing
// of ours: the members in byte order, the hash of the five signed fields, and the signature
// over it by the sender's key (libsecp256k1 and OpenSSL called directly), in low-S form.
// Reports through gtest; call it in ASSERT_NO_FATAL_FAILURE.

#include <string>

namespace apoio {

void VerificarExportacaoDeFora(const std::string& exportacao);

}  // namespace apoio
