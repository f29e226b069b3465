#pragma once
#include <windows.h>

#include <memory>
#include <string>

struct IStream;
namespace Gdiplus {
class Bitmap;
}

namespace kestrova::winui {

// A picture held in memory (a 32-bit bitmap), independent of the file or
// resource it came from.
class picture {
public:
  picture();
  ~picture();
  picture(picture&&) noexcept;
  picture& operator=(picture&&) noexcept;

  bool empty() const noexcept { return !fbitmap; }
  int width() const noexcept;
  int height() const noexcept;
  Gdiplus::Bitmap* bitmap() const noexcept { return fbitmap.get(); }

  // The file types known by their extension: bmp, jpg, jpeg, ico, wmf, emf,
  // tif, tiff (any letter case).
  static bool knownextension(const std::wstring& filename) noexcept;
  // On failure: an empty picture and the reason in error.
  static picture fromfile(const std::wstring& filename, std::wstring& error) noexcept;
  // An RCDATA resource of the module holding an encoded picture (JPEG...).
  static picture fromresource(HMODULE module, const wchar_t* name) noexcept;
  static picture fromicon(HICON icon) noexcept;
  // A blank picture of the given size.
  static picture blank(int width, int height, COLORREF color = RGB(0, 0, 0)) noexcept;

  // Copies a block of this picture (or of source) onto this picture.
  void drawpicture(const picture& source, int x, int y) noexcept;
  void copyblock(int fromx, int fromy, int width, int height, int tox, int toy) noexcept;

  // Draws into dc, scaled into the rectangle.
  void draw(HDC dc, const RECT& where) const noexcept;

private:
  explicit picture(std::unique_ptr<Gdiplus::Bitmap> bitmap, IStream* stream = nullptr) noexcept;
  static picture fromstream(IStream* stream, std::wstring& error) noexcept;
  struct streamrelease {
    void operator()(IStream* s) const noexcept;
  };
  // The encoded bytes a bitmap decodes from when first used (a JPEG is then
  // never copied whole at load time). Declared first: it outlives the bitmap.
  std::unique_ptr<IStream, streamrelease> fstream;
  std::unique_ptr<Gdiplus::Bitmap> fbitmap;
};

// Starts GDI+ once per process.
bool startgdiplus() noexcept;

}  // namespace kestrova::winui
