#pragma once
// Verifiers of crosspassword made once by each build with makeverifier
// (random salt, default cost). Both builds' tests check that both verify.
namespace kestrova::testdata {

inline const wchar_t* const crosspassword = L"Heslo \u0159\u00ed \U0001F600!";

struct crossverifier {
  const char* build;
  const wchar_t* verifier;
};

inline const crossverifier crossverifiers[] = {
    {"native (OpenSSL)",
     L"$pbkdf2-sha256$i=600000$R11aanoYH67dUAF0YPjA/A==$8wLq3ApkfDtKc3quteld2sYbyq0OtnrRFj8vhvHSCAA="},
    {"Windows (CNG, run under Wine)",
     L"$pbkdf2-sha256$i=600000$qE/u5Xd2bLzrOEPXfgVa7w==$B1zLkPc0UOQ2LLbszDa1WT/1SZv3uZf8q59YJdwS7no="},
};

}  // namespace kestrova::testdata
