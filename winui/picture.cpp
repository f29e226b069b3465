#include "winui/picture.h"

// GDI+ wants min and max from somewhere.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

#include <cstring>
#include <cwctype>

namespace kestrova::winui {

bool startgdiplus() noexcept {
  static bool started = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    // Stays up for the whole run: pictures may outlive any owner object.
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

picture::picture() = default;
picture::~picture() = default;
picture::picture(picture&&) noexcept = default;

picture& picture::operator=(picture&& other) noexcept {
  if (this != &other) {
    // The bitmap goes before the stream it may read from.
    fbitmap.reset();
    fstream = std::move(other.fstream);
    fbitmap = std::move(other.fbitmap);
  }
  return *this;
}
picture::picture(std::unique_ptr<Gdiplus::Bitmap> bitmap, IStream* stream) noexcept
    : fstream(stream), fbitmap(std::move(bitmap)) {}

void picture::streamrelease::operator()(IStream* s) const noexcept {
  if (s) s->Release();
}

int picture::width() const noexcept { return fbitmap ? static_cast<int>(fbitmap->GetWidth()) : 0; }
int picture::height() const noexcept { return fbitmap ? static_cast<int>(fbitmap->GetHeight()) : 0; }

bool picture::knownextension(const std::wstring& filename) noexcept {
  auto dot = filename.find_last_of(L'.');
  auto slash = filename.find_last_of(L"\\/");
  if (dot == std::wstring::npos || (slash != std::wstring::npos && slash > dot)) return false;
  std::wstring ext;
  for (wchar_t c : filename.substr(dot + 1)) ext += static_cast<wchar_t>(std::towlower(c));
  for (const wchar_t* known : {L"bmp", L"jpg", L"jpeg", L"ico", L"wmf", L"emf", L"tif", L"tiff"}) {
    if (ext == known) return true;
  }
  return false;
}

namespace {

// A copy in memory: the source (file, stream) can go away.
std::unique_ptr<Gdiplus::Bitmap> copyof(Gdiplus::Image& source) {
  UINT w = source.GetWidth(), h = source.GetHeight();
  if (w == 0 || h == 0) return nullptr;
  auto copy = std::make_unique<Gdiplus::Bitmap>(static_cast<INT>(w), static_cast<INT>(h), PixelFormat32bppPARGB);
  if (copy->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Graphics g(copy.get());
  g.Clear(Gdiplus::Color(0, 0, 0, 0));
  if (g.DrawImage(&source, 0, 0, static_cast<INT>(w), static_cast<INT>(h)) != Gdiplus::Ok) return nullptr;
  return copy;
}

}  // namespace

picture picture::fromfile(const std::wstring& filename, std::wstring& error) noexcept {
  try {
    error.clear();
    if (!knownextension(filename)) {
      error = L"Unknown picture file extension: " + filename;
      return {};
    }
    if (!startgdiplus()) {
      error = L"The picture library is not available";
      return {};
    }
    DWORD attributes = GetFileAttributesW(filename.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      error = L"Picture file not found: " + filename;
      return {};
    }
    std::wstring lower;
    for (wchar_t c : filename.substr(filename.find_last_of(L'.') + 1)) lower += static_cast<wchar_t>(std::towlower(c));
    if (lower != L"wmf" && lower != L"emf") {
      // Raster pictures: the file's bytes in memory, decoded when first drawn;
      // the file is not held open.
      IStream* stream = nullptr;
      if (FAILED(SHCreateStreamOnFileEx(filename.c_str(), STGM_READ | STGM_SHARE_DENY_NONE, 0, FALSE, nullptr,
                                        &stream)) ||
          !stream) {
        error = L"Cannot read the picture " + filename;
        return {};
      }
      STATSTG stat{};
      IStream* memory = nullptr;
      if (SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) && stat.cbSize.QuadPart < 256u * 1024 * 1024) {
        memory = SHCreateMemStream(nullptr, 0);
        ULARGE_INTEGER read{}, written{};
        if (memory && FAILED(stream->CopyTo(memory, stat.cbSize, &read, &written))) {
          memory->Release();
          memory = nullptr;
        }
      }
      stream->Release();
      if (!memory) {
        error = L"Cannot read the picture " + filename;
        return {};
      }
      LARGE_INTEGER zero{};
      memory->Seek(zero, STREAM_SEEK_SET, nullptr);
      picture p = fromstream(memory, error);
      if (p.empty()) error = L"Cannot read the picture " + filename;
      return p;
    }
    Gdiplus::Image source(filename.c_str());
    if (source.GetLastStatus() != Gdiplus::Ok) {
      error = L"Cannot read the picture " + filename;
      return {};
    }
    if (source.GetWidth() == 0 || source.GetHeight() == 0) {
      error = L"The picture has no size: " + filename;
      return {};
    }
    auto copy = copyof(source);
    if (!copy) {
      error = L"Cannot draw the picture " + filename;
      return {};
    }
    return picture(std::move(copy));
  } catch (...) {
    error = L"Out of memory loading the picture " + filename;
    return {};
  }
}

picture picture::fromstream(IStream* stream, std::wstring& error) noexcept {
  // Takes the stream over in every case.
  try {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(stream);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) {
      stream->Release();
      error = L"Cannot read the picture";
      return {};
    }
    if (bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0) {
      stream->Release();
      error = L"The picture has no size";
      return {};
    }
    return picture(std::move(bitmap), stream);
  } catch (...) {
    stream->Release();
    error = L"Out of memory loading a picture";
    return {};
  }
}

picture picture::fromresource(HMODULE module, const wchar_t* name) noexcept {
  try {
    if (!startgdiplus()) return {};
    HRSRC found = FindResourceW(module, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    DWORD size = SizeofResource(module, found);
    if (!data || size == 0) return {};
    IStream* stream = SHCreateMemStream(static_cast<const BYTE*>(data), size);
    if (!stream) return {};
    std::wstring error;
    return fromstream(stream, error);
  } catch (...) {
    return {};
  }
}

picture picture::fromicon(HICON icon) noexcept {
  try {
    if (!icon || !startgdiplus()) return {};
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {};
    BITMAP bm{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bm), &bm);
    int w = bm.bmWidth, h = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (w <= 0 || h <= 0) return {};
    // Draw the icon onto a 32-bit DIB and keep its alpha.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
      DeleteDC(dc);
      return {};
    }
    HGDIOBJ old = SelectObject(dc, dib);
    std::memset(bits, 0, static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    DrawIconEx(dc, 0, 0, icon, w, h, 0, nullptr, DI_NORMAL);
    SelectObject(dc, old);
    DeleteDC(dc);
    auto copy = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppPARGB);
    Gdiplus::BitmapData data{};
    Gdiplus::Rect all(0, 0, w, h);
    if (copy->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &data) == Gdiplus::Ok) {
      auto src = static_cast<const BYTE*>(bits);
      bool hasalpha = false;
      for (int i = 0; i < w * h && !hasalpha; ++i) hasalpha = src[i * 4 + 3] != 0;
      for (int y = 0; y < h; ++y) {
        auto dst = static_cast<BYTE*>(data.Scan0) + y * data.Stride;
        std::memcpy(dst, src + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
        // An icon without alpha: every drawn pixel is opaque.
        if (!hasalpha)
          for (int x = 0; x < w; ++x) dst[x * 4 + 3] = 255;
      }
      copy->UnlockBits(&data);
    }
    DeleteObject(dib);
    return picture(std::move(copy));
  } catch (...) {
    return {};
  }
}

picture picture::blank(int width, int height, COLORREF color) noexcept {
  try {
    if (width <= 0 || height <= 0 || !startgdiplus()) return {};
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppPARGB);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) return {};
    Gdiplus::Graphics g(bitmap.get());
    g.Clear(Gdiplus::Color(255, GetRValue(color), GetGValue(color), GetBValue(color)));
    return picture(std::move(bitmap));
  } catch (...) {
    return {};
  }
}

void picture::drawpicture(const picture& source, int x, int y) noexcept {
  if (!fbitmap || !source.fbitmap) return;
  Gdiplus::Graphics g(fbitmap.get());
  g.DrawImage(source.fbitmap.get(), x, y, source.width(), source.height());
}

void picture::copyblock(int fromx, int fromy, int w, int h, int tox, int toy) noexcept {
  if (!fbitmap) return;
  int bw = width(), bh = height();
  // Keep both blocks inside the picture: the parts outside are cut off.
  if (fromx < 0 || fromy < 0 || w <= 0 || h <= 0) return;
  w = std::min({w, bw - fromx, bw - tox});
  h = std::min({h, bh - fromy, bh - toy});
  if (tox < 0 || toy < 0 || w <= 0 || h <= 0) return;
  Gdiplus::BitmapData data{};
  Gdiplus::Rect all(0, 0, bw, bh);
  if (fbitmap->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB,
                        &data) != Gdiplus::Ok)
    return;
  auto base = static_cast<BYTE*>(data.Scan0);
  auto row = [&](int y) { return base + static_cast<ptrdiff_t>(y) * data.Stride; };
  // Rows in the order that never reads a row already overwritten.
  if (toy > fromy) {
    for (int y = h - 1; y >= 0; --y) std::memmove(row(toy + y) + tox * 4, row(fromy + y) + fromx * 4, w * 4u);
  } else {
    for (int y = 0; y < h; ++y) std::memmove(row(toy + y) + tox * 4, row(fromy + y) + fromx * 4, w * 4u);
  }
  fbitmap->UnlockBits(&data);
}

void picture::draw(HDC dc, const RECT& where) const noexcept {
  if (!fbitmap) return;
  Gdiplus::Graphics g(dc);
  int w = where.right - where.left, h = where.bottom - where.top;
  if (w != width() || h != height()) {
    g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHighQuality);
  }
  g.DrawImage(fbitmap.get(), Gdiplus::Rect(where.left, where.top, w, h));
}

}  // namespace kestrova::winui
