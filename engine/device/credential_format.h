// credential_format.h — the bytes of the credential store file: every name and value sealed
// together with AES-256-GCM under the install key.
//
//   CredentialEntries  name → value
//   seal_credentials   entries → file bytes, under a fresh random nonce
//   open_credentials   file bytes → entries, or what is wrong with them
//
// File: "CRS1", the 16-byte install id, a 12-byte nonce, the sealed entries, the 16-byte tag.
// The associated data binds the form, the install id and the store's name, so a file from
// another install or another store, or any changed byte, fails to open. The sealed entries
// are, for each entry in name order: name length, name, value length, value (lengths as
// 32-bit little-endian numbers).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/device/credential_key.h"

namespace engine {

using CredentialEntries = std::map<std::string, std::string, std::less<>>;

struct CredentialFormatError {
  std::string message;  // what is wrong, without any secret
};

// Fails only when the random source or the cipher refuses.
base::Result<std::string, CredentialFormatError> seal_credentials(const CredentialEntries& entries,
                                                                  const InstallKey& key, std::string_view store_name);

// Tells an empty, truncated or foreign file, one of another install, and one that fails the
// integrity check apart.
base::Result<CredentialEntries, CredentialFormatError> open_credentials(std::string_view bytes, const InstallKey& key,
                                                                        std::string_view store_name);

// Wipes the values before the entries go.
void wipe_credentials(CredentialEntries& entries);

}  // namespace engine
