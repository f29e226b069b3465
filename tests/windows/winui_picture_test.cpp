#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "winui/controls.h"
#include "winui/picture.h"
#include "winui/window.h"

namespace kestrova {
namespace {

using namespace winui;

std::wstring temppath(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

// A 24-bit BMP of one colour, written by hand.
void writebmp(const std::wstring& path, int w, int h, BYTE r, BYTE g, BYTE b) {
  int stride = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(fh) + sizeof(ih);
  fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride * h);
  ih.biSize = sizeof(ih);
  ih.biWidth = w;
  ih.biHeight = h;
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  std::vector<BYTE> pixels(static_cast<size_t>(stride * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      pixels[static_cast<size_t>(y * stride + x * 3)] = b;
      pixels[static_cast<size_t>(y * stride + x * 3 + 1)] = g;
      pixels[static_cast<size_t>(y * stride + x * 3 + 2)] = r;
    }
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written;
  WriteFile(file, &fh, sizeof(fh), &written, nullptr);
  WriteFile(file, &ih, sizeof(ih), &written, nullptr);
  WriteFile(file, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
  CloseHandle(file);
}

void writetext(const std::wstring& path, const char* text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written;
  WriteFile(file, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
  CloseHandle(file);
}

TEST(WinuiPicture, KnownExtensions) {
  for (const wchar_t* name : {L"a.bmp", L"a.JPG", L"c:\\x.y\\a.jpeg", L"a.ico", L"a.wmf", L"a.emf", L"a.tif", L"a.TIFF"})
    EXPECT_TRUE(picture::knownextension(name)) << name;
  for (const wchar_t* name : {L"a.png", L"a.gif", L"a", L"c:\\x.jpg\\a", L"a.jpg.txt", L""})
    EXPECT_FALSE(picture::knownextension(name));
}

TEST(WinuiPicture, LoadingFromFilesAndResources) {
  std::wstring error;
  std::wstring bmp = temppath(L"kestrova_test.bmp");
  writebmp(bmp, 30, 20, 10, 200, 30);
  picture p = picture::fromfile(bmp, error);
  EXPECT_EQ(error, L"");
  EXPECT_EQ(p.width(), 30);
  EXPECT_EQ(p.height(), 20);
  // Loaded into memory: the file can go.
  EXPECT_TRUE(DeleteFileW(bmp.c_str()));

  std::wstring jpg = std::wstring(KESTROVA_TEST_PICTURES) + L"/background.jpg";
  p = picture::fromfile(jpg, error);
  EXPECT_EQ(p.width(), 1146) << std::string(error.begin(), error.end());
  EXPECT_EQ(p.height(), 740);
  p = picture::fromfile(std::wstring(KESTROVA_TEST_PICTURES) + L"/kestrova.ico", error);
  EXPECT_FALSE(p.empty());

  p = picture::fromresource(GetModuleHandleW(nullptr), L"BACKGROUND");
  EXPECT_EQ(p.width(), 1146);
  EXPECT_TRUE(picture::fromresource(GetModuleHandleW(nullptr), L"NOSUCH").empty());

  std::wstring broken = temppath(L"kestrova_broken.jpg");
  writetext(broken, "not a picture");
  struct row {
    std::wstring file;
  } failures[] = {{broken}, {temppath(L"kestrova_missing.bmp")}, {temppath(L"kestrova_test.png")}, {L""}};
  for (const auto& r : failures) {
    picture q = picture::fromfile(r.file, error);
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(error.empty()) << "a failure says why";
  }
  DeleteFileW(broken.c_str());
}

TEST(WinuiPicture, FailedLoadKeepsThePictureShown) {
  formargs args;
  args.classname = L"Tfpicture";
  args.clientwidth = 200;
  args.clientheight = 100;
  form f(args);
  image i;
  f.oncreate = [&] { i.create(f, {{0, 0, 0, 0, akleft | aktop, true}}); };
  ASSERT_TRUE(f.create());
  i.setpicture(picture::blank(40, 30));
  std::wstring broken = temppath(L"kestrova_broken2.bmp");
  writetext(broken, "BM garbage");
  EXPECT_FALSE(i.loadfromfile(broken).empty());
  EXPECT_FALSE(i.loadfromfile(temppath(L"kestrova_none.jpg")).empty());
  EXPECT_EQ(i.currentpicture().width(), 40);
  DeleteFileW(broken.c_str());
}

TEST(WinuiPicture, CentreStretchProportional) {
  formargs args;
  args.classname = L"Tfpicture";
  args.clientwidth = 200;
  args.clientheight = 100;
  form f(args);
  image i;
  f.oncreate = [&] { i.create(f, {{0, 0, 200, 100}}); };
  ASSERT_TRUE(f.create());
  f.rescale(96);
  struct row {
    int w, h;
    bool center, stretch, proportional;
    RECT expected;
  } rows[] = {
      {50, 20, false, false, false, {0, 0, 50, 20}},      // own size from the top-left
      {50, 20, true, false, false, {75, 40, 125, 60}},    // centred
      {50, 20, true, true, false, {0, 0, 200, 100}},      // stretched: the whole control
      {50, 20, true, false, true, {75, 40, 125, 60}},     // fits: keeps its size
      {400, 100, true, false, true, {0, 25, 200, 75}},    // too wide: scaled down
      {100, 400, true, false, true, {87, 0, 112, 100}},   // too tall: scaled down
      {50, 20, true, true, true, {0, 10, 200, 90}},       // stretched keeping its shape
      {1146, 740, true, false, true, {23, 0, 177, 100}},  // the lock screen's picture
  };
  for (const auto& r : rows) {
    i.setpicture(picture::blank(r.w, r.h));
    i.center = r.center;
    i.stretch = r.stretch;
    i.proportional = r.proportional;
    i.refresh();
    RECT d = i.drawrect();
    EXPECT_EQ(d.left, r.expected.left) << r.w << "x" << r.h;
    EXPECT_EQ(d.top, r.expected.top) << r.w << "x" << r.h;
    EXPECT_EQ(d.right, r.expected.right) << r.w << "x" << r.h;
    EXPECT_EQ(d.bottom, r.expected.bottom) << r.w << "x" << r.h;
  }
}

COLORREF pixel(const picture& p, int x, int y) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, p.width(), p.height());
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, p.width(), p.height()};
  p.draw(dc, all);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return c;
}

TEST(WinuiPicture, BlocksForTiling) {
  picture canvas = picture::blank(25, 15, RGB(0, 0, 0));
  canvas.drawpicture(picture::blank(10, 10, RGB(0, 0, 250)), 0, 0);
  EXPECT_EQ(pixel(canvas, 9, 9), RGB(0, 0, 250));
  EXPECT_EQ(pixel(canvas, 10, 9), RGB(0, 0, 0));
  // Tiles cut at the edges.
  canvas.copyblock(0, 0, 10, 10, 20, 10);
  EXPECT_EQ(pixel(canvas, 24, 14), RGB(0, 0, 250));
  EXPECT_EQ(pixel(canvas, 19, 14), RGB(0, 0, 0));
  // Overlapping copies move the block as a whole.
  canvas.copyblock(0, 0, 10, 10, 5, 5);
  EXPECT_EQ(pixel(canvas, 14, 14), RGB(0, 0, 250));
  // Blocks that start outside change nothing and do not crash.
  canvas.copyblock(-5, 0, 10, 10, 0, 0);
  canvas.copyblock(0, 0, 10, 10, 30, 30);
  canvas.copyblock(0, 0, 0, 10, 1, 1);
  EXPECT_EQ(pixel(canvas, 0, 0), RGB(0, 0, 250));
}

}  // namespace
}  // namespace kestrova
