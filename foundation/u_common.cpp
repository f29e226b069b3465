#include "foundation/u_common.h"

#include "foundation/dvtext.h"

namespace kestrova {

namespace {

constexpr char base64digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr wchar_t scheme[] = L"pbkdf2-sha256";

int base64value(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return c - L'A';
  if (c >= L'a' && c <= L'z') return c - L'a' + 26;
  if (c >= L'0' && c <= L'9') return c - L'0' + 52;
  if (c == L'+') return 62;
  if (c == L'/') return 63;
  return -1;
}

std::vector<std::wstring> splitdollar(const std::wstring& text) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t pos = text.find(L'$', start);
    parts.push_back(text.substr(start, pos == std::wstring::npos ? std::wstring::npos : pos - start));
    if (pos == std::wstring::npos) return parts;
    start = pos + 1;
  }
}

std::optional<std::uint32_t> parseiterations(const std::wstring& text) {
  if (text.size() < 3 || text.compare(0, 2, L"i=") != 0 || text.size() > 2 + 9) return std::nullopt;
  if (text[2] == L'0') return std::nullopt;  // no leading zeros: one spelling per value
  std::uint32_t value = 0;
  for (std::size_t i = 2; i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(text[i] - L'0');
  }
  if (value > verifiermaxiterations) return std::nullopt;
  return value;
}

std::vector<std::uint8_t> digestof(const std::wstring& password, const std::vector<std::uint8_t>& salt,
                                   std::uint32_t iterations) {
  std::vector<std::uint8_t> digest(verifierdigestsize);
  if (!pbkdf2sha256(toutf8(password), salt, iterations, digest.data(), digest.size()))
    throw verifiererror("the password digest could not be computed");
  return digest;
}

}  // namespace

std::wstring base64encode(const std::vector<std::uint8_t>& bytes) {
  std::wstring out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t chunk = static_cast<std::uint32_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) chunk |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
    out.push_back(static_cast<wchar_t>(base64digits[(chunk >> 18) & 63]));
    out.push_back(static_cast<wchar_t>(base64digits[(chunk >> 12) & 63]));
    out.push_back(i + 1 < bytes.size() ? static_cast<wchar_t>(base64digits[(chunk >> 6) & 63]) : L'=');
    out.push_back(i + 2 < bytes.size() ? static_cast<wchar_t>(base64digits[chunk & 63]) : L'=');
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> base64decode(const std::wstring& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int pad = 0;
    if (last && text[i + 3] == L'=') pad = text[i + 2] == L'=' ? 2 : 1;
    std::uint32_t chunk = 0;
    for (int j = 0; j < 4; ++j) {
      int v = j >= 4 - pad ? 0 : base64value(text[i + j]);
      if (v < 0) return std::nullopt;
      chunk = chunk << 6 | static_cast<std::uint32_t>(v);
    }
    // Bits below the last full byte must be zero, as the encoder writes them.
    if ((pad == 1 && (chunk & 0xFF) != 0) || (pad == 2 && (chunk & 0xFFFF) != 0)) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(chunk >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(chunk >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(chunk));
  }
  return out;
}

bool constanttimeequal(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return false;
  volatile std::uint8_t diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff = diff | static_cast<std::uint8_t>(a[i] ^ b[i]);
  return diff == 0;
}

std::optional<passwordverifier> parseverifier(const std::wstring& text) {
  std::vector<std::wstring> parts = splitdollar(text);
  if (parts.size() != 5 || !parts[0].empty() || parts[1] != scheme) return std::nullopt;
  auto iterations = parseiterations(parts[2]);
  auto salt = base64decode(parts[3]);
  auto digest = base64decode(parts[4]);
  if (!iterations || !salt || !digest) return std::nullopt;
  if (salt->size() != verifiersaltsize || digest->size() != verifierdigestsize) return std::nullopt;
  return passwordverifier{*iterations, std::move(*salt), std::move(*digest)};
}

std::wstring verifiertext(const passwordverifier& verifier) {
  return L"$" + std::wstring(scheme) + L"$i=" + std::to_wstring(verifier.iterations) + L"$" +
         base64encode(verifier.salt) + L"$" + base64encode(verifier.digest);
}

std::wstring makeverifier(const std::wstring& password, const std::vector<std::uint8_t>& salt,
                          std::uint32_t iterations) {
  if (salt.size() != verifiersaltsize || iterations == 0 || iterations > verifiermaxiterations)
    throw verifiererror("unusable salt or cost for a password verifier");
  return verifiertext({iterations, salt, digestof(password, salt, iterations)});
}

std::wstring makeverifier(const std::wstring& password) {
  std::vector<std::uint8_t> salt(verifiersaltsize);
  if (!randombytes(salt.data(), salt.size())) throw verifiererror("no random salt could be drawn");
  return makeverifier(password, salt, verifieriterations);
}

bool verifypassword(const std::wstring& typed, const std::wstring& stored) noexcept {
  try {
    if (stored.empty()) return typed.empty();
    auto verifier = parseverifier(stored);
    if (!verifier) return false;
    return constanttimeequal(digestof(typed, verifier->salt, verifier->iterations), verifier->digest);
  } catch (...) {
    return false;
  }
}

}  // namespace kestrova
