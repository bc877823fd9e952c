/*
 * Checks one delivered companion file and keeps it unchangeable while it is used. Check holds the
 * folders on the file's way, opens the file with read-only sharing, hashes what that handle reads
 * with the CryptoAPI SHA-256, and keeps the handle and the way only on a match. The outcome is
 * kept in state_, so later calls return it without checking again. The provider and hash handles
 * are let go through their traits whenever Digest returns.
 */
#include "installer/product/Companions.h"

#include <cstring>

#include "library/core/CWideString.h"

using namespace Vantu;
using Platform::ScopedHandle;
using Platform::Win32;

namespace {

// A CryptoAPI provider or hash, released through the seam.
struct ProviderTraits : Platform::SeamErrorTraits {
  using Type = HCRYPTPROV;
  static Type Invalid() { return 0; }
  static bool IsValid(Type value) { return value != 0; }
  static bool Close(Type value) { return Win32().CryptReleaseContext(value, 0) != FALSE; }
};
struct HashTraits : Platform::SeamErrorTraits {
  using Type = HCRYPTHASH;
  static Type Invalid() { return 0; }
  static bool IsValid(Type value) { return value != 0; }
  static bool Close(Type value) { return Win32().CryptDestroyHash(value) != FALSE; }
};

// The SHA-256 of everything the handle reads from its start.
bool Digest(HANDLE file, Sha256Digest& digest) {
  auto& os = Win32();
  Platform::UniqueAny<ProviderTraits> provider;
  if (!os.CryptAcquireContextW(provider.Receive(), nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return false;
  Platform::UniqueAny<HashTraits> hash;
  if (!os.CryptCreateHash(provider.Get(), CALG_SHA_256, 0, 0, hash.Receive())) return false;
  // The digest covers the file from its first byte, whatever the handle's position was.
  if (os.SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  BYTE buffer[65536];
  for (;;) {
    DWORD read = 0;
    if (!os.ReadFile(file, buffer, sizeof buffer, &read, nullptr)) return false;
    // A synchronous read that returns zero bytes is the end of the file, and this ends the loop.
    if (read == 0) break;
    if (!os.CryptHashData(hash.Get(), buffer, read, 0)) return false;
  }
  DWORD size = sizeof digest.bytes;
  // Succeeds only when the provider wrote all 32 bytes.
  return os.CryptGetHashParam(hash.Get(), HP_HASHVAL, digest.bytes, &size, 0) && size == sizeof digest.bytes;
}

}  // namespace

CCompanion::State CCompanion::Check(const CFSPath& path, const Sha256Digest& expected) {
  // Release leaves state_ as it is, so a call after Release still returns the first outcome.
  if (state_ != State::kNotChecked) return state_;
  auto& os = Win32();
  // What a failed open says: no such file, or one that cannot be held.
  const auto openFailed = [&] {
    const DWORD error = os.GetLastError();
    way_.Release();
    // For example, ERROR_FILE_NOT_FOUND gives kMissing, and ERROR_SHARING_VIOLATION gives
    // kCannotHold.
    state_ = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? State::kMissing : State::kCannotHold;
    return state_;
  };
  // The way is held before the open, so the name cannot lead elsewhere between the open and the
  // use.
  if (!way_.Hold(path)) return openFailed();
  const CWideString name(path.GetNative());
  ScopedHandle file(os.CreateFileW(name.GetBuffer(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.IsValid()) return openFailed();
  Sha256Digest digest{};
  if (!Digest(file.Get(), digest)) {
    way_.Release();
    state_ = State::kCannotHold;
  } else if (std::memcmp(digest.bytes, expected.bytes, sizeof digest.bytes) != 0) {
    way_.Release();
    state_ = State::kNotOurs;
  } else {
    // Moving the handle into file_ keeps the checked bytes unwritable until Release.
    file_ = std::move(file);
    state_ = State::kHeld;
  }
  return state_;
}

void CCompanion::Release() {
  file_.Reset();
  way_.Release();
}
