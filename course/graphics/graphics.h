// The 16-colour graphics library: the PC's VGA graphics mode, 640 x 480
// pixels in 16 colours, drawn into the framebuffer of the shared video
// memory, with the calls and the pixel rules of the PC's graphics library.
//
// Start-up: the program registers the driver and the stroked font that are
// linked into it (RegisterBGIdriver(&EgaVgaDriverProc),
// RegisterBGIfont(&SmallFontProc)); InitGraph then detects the adapter (a
// VGA, mode VGAHi) and enters graphics mode. Nothing is read from disk: a
// driver or font that was not registered is "not found". CloseGraph goes
// back to the 80 x 25 text mode (cleared), so the console works again;
// graphics mode can be entered and left any number of times.
//
// Coordinates are pixels relative to the active view port, (0, 0) at its
// top left; everything drawn is clipped to the view port while clipping is
// on, and always to the screen. Lines include both end points, bars and
// rectangles both corners. Colours are palette indices 0 to 15; pixel
// value 0 is the background, whose colour SetBkColor chooses.
//
// Errors are not returned by the drawing calls: each failing call records
// its code, which GraphResult hands out once (and resets to grOk). Drawing
// before InitGraph records grNoInitGraph and draws nothing.
#pragma once

#include <cstdint>
#include <string_view>

// Result codes.
constexpr int grOk = 0;
constexpr int grNoInitGraph = -1;
constexpr int grNotDetected = -2;
constexpr int grFileNotFound = -3;
constexpr int grInvalidDriver = -4;
constexpr int grNoFloodMem = -7;
constexpr int grFontNotFound = -8;
constexpr int grInvalidMode = -10;
constexpr int grError = -11;
constexpr int grInvalidFont = -13;
constexpr int grInvalidFontNum = -14;

// Drivers and modes.
constexpr int Detect = 0;
constexpr int VGA = 9;
constexpr int VGAHi = 2;  // 640 x 480, 16 colours

// Colours of the default palette.
enum : int {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGray,
  DarkGray,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White
};

// Line styles and thickness.
constexpr int SolidLn = 0;
constexpr int DottedLn = 1;
constexpr int CenterLn = 2;
constexpr int DashedLn = 3;
constexpr int UserBitLn = 4;
constexpr int NormWidth = 1;
constexpr int ThickWidth = 3;

// Fill patterns.
constexpr int EmptyFill = 0;       // background colour
constexpr int SolidFill = 1;       // fill colour
constexpr int LineFill = 2;        // thick horizontal lines
constexpr int LtSlashFill = 3;     // thin ///
constexpr int SlashFill = 4;       // thick ///
constexpr int BkSlashFill = 5;     // thick \\\ (backslashes)
constexpr int LtBkSlashFill = 6;   // thin \\\ (backslashes)
constexpr int HatchFill = 7;       // light square hatch
constexpr int XHatchFill = 8;      // heavy diagonal cross hatch
constexpr int InterleaveFill = 9;  // interleaving lines
constexpr int WideDotFill = 10;    // widely spaced dots
constexpr int CloseDotFill = 11;   // closely spaced dots
constexpr int UserFill = 12;       // the pattern given to SetFillPattern

// Write modes of the lines (SetWriteMode) and operations of PutImage.
constexpr int CopyPut = 0;
constexpr int XORPut = 1;
constexpr int OrPut = 2;
constexpr int AndPut = 3;
constexpr int NotPut = 4;

// Fonts, directions and justification of text.
constexpr int DefaultFont = 0;  // 8 x 8 bitmap
constexpr int TriplexFont = 1;
constexpr int SmallFont = 2;  // the small stroked font LITT
constexpr int SansSerifFont = 3;
constexpr int GothicFont = 4;
constexpr int HorizDir = 0;
constexpr int VertDir = 1;  // rotated a quarter turn, reading upwards
constexpr int LeftText = 0;
constexpr int CenterText = 1;
constexpr int RightText = 2;
constexpr int BottomText = 0;
constexpr int TopText = 2;

constexpr bool ClipOn = true;
constexpr bool ClipOff = false;

struct PointType {
  std::int16_t x, y;
};

struct ViewPortType {
  int x1, y1, x2, y2;  // screen coordinates
  bool clip;
};

struct LineSettingsType {
  int line_style;
  std::uint16_t pattern;
  int thickness;
};

struct FillSettingsType {
  int pattern;
  int color;
};

using FillPatternType = std::uint8_t[8];

struct TextSettingsType {
  int font;
  int direction;
  int char_size;
  int horiz;
  int vert;
};

struct ArcCoordsType {
  int x, y;  // centre
  int x_start, y_start;
  int x_end, y_end;
};

// A driver or font image linked into the program, handed to
// RegisterBGIdriver or RegisterBGIfont.
struct GraphLinkedImage {
  char signature[8];  // "KVGRDRV" for a driver, "KVGRFNT" for a font
  char name[8];
};
extern const GraphLinkedImage EgaVgaDriverProc;  // the EGA/VGA driver
extern const GraphLinkedImage SmallFontProc;     // the small stroked font LITT

// Registration: the driver number (VGA) or font number (SmallFont), or a
// negative result (grInvalidDriver, grInvalidFont) for a descriptor that is
// not a driver or font of this library.
int RegisterBGIdriver(const void* driver);
int RegisterBGIfont(const void* font);

// Adapter detection: VGA and VGAHi.
void DetectGraph(int& driver, int& mode);
// Enters graphics mode: Detect (or VGA with VGAHi) with the driver
// registered. On failure `driver` receives the (negative) result as well.
// `path` is where the PC looked for driver files; nothing is read from it.
void InitGraph(int& driver, int& mode, std::string_view path);
void CloseGraph();            // back to text mode; the registrations stay
void RestoreCrtMode();        // back to text mode, keeping the graphics settings
void SetGraphMode(int mode);  // back to graphics mode, cleared, with the default settings
int GetGraphMode();
void GraphDefaults();  // default colours, styles, view port and text settings
int GraphResult();

int GetMaxX();      // 639
int GetMaxY();      // 479
int GetMaxColor();  // 15
void GetAspectRatio(int& x_aspect, int& y_aspect);

// Colours. SetPalette takes one of the 64 EGA colours (bits 0-2 blue, green
// and red at two thirds, bits 3-5 at one third); SetRGBPalette takes 6-bit
// red, green and blue levels.
void SetColor(int color);
int GetColor();
void SetBkColor(int color);
int GetBkColor();
void SetPalette(int color_num, int ega_color);
void SetRGBPalette(int color_num, int red, int green, int blue);

// Fill styles: a pattern's set bits take the fill colour, its clear bits
// the background; patterns stand still on the screen (row y mod 8, bit 7
// at x mod 8 = 0).
void SetFillStyle(int pattern, int color);
void SetFillPattern(const FillPatternType& pattern, int color);
void GetFillSettings(FillSettingsType& fill_info);
void GetFillPattern(FillPatternType& pattern);

// Lines: the style's 16-bit pattern runs along the line from its first
// point (bit 15 first); ThickWidth lines are three pixels wide.
void SetLineStyle(int line_style, std::uint16_t pattern, int thickness);
void GetLineSettings(LineSettingsType& line_info);
void SetWriteMode(int mode);  // CopyPut or XORPut, for Line, LineTo, LineRel, Rectangle, DrawPoly

// The current position.
void MoveTo(int x, int y);
void MoveRel(int dx, int dy);
int GetX();
int GetY();

void PutPixel(int x, int y, int color);
int GetPixel(int x, int y);  // 0 outside the screen
void Line(int x1, int y1, int x2, int y2);
void LineTo(int x, int y);
void LineRel(int dx, int dy);
void Rectangle(int x1, int y1, int x2, int y2);  // outline only
void DrawPoly(int num_points, const PointType* points);

// Filled shapes: the interior in the fill style; Bar draws no outline,
// the others outline in the current colour and line thickness.
void Bar(int x1, int y1, int x2, int y2);
void Bar3D(int x1, int y1, int x2, int y2, int depth, bool top);
void FillPoly(int num_points, const PointType* points);
void FillEllipse(int x, int y, int x_radius, int y_radius);
void PieSlice(int x, int y, int start_angle, int end_angle, int radius);
void Sector(int x, int y, int start_angle, int end_angle, int x_radius, int y_radius);
// Fills the area around (x, y) up to pixels of the border colour.
void FloodFill(int x, int y, int border);

// Curves, in the current colour and thickness. Angles are degrees, counter-
// clockwise from the 3 o'clock direction; an arc runs from the start angle
// to the end angle.
void Circle(int x, int y, int radius);
void Arc(int x, int y, int start_angle, int end_angle, int radius);
void Ellipse(int x, int y, int start_angle, int end_angle, int x_radius, int y_radius);
void GetArcCoords(ArcCoordsType& arc_coords);  // of the last Arc, Ellipse, PieSlice or Sector

// View ports: screen coordinates. An invalid one is refused with grError.
void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
void GetViewSettings(ViewPortType& view_port);
void ClearViewPort();  // fills the view port with the background; position to (0, 0)
void ClearDevice();    // fills the screen with the background; position to (0, 0)

// Text in code page 437. The default font's characters are 8 x 8 pixels
// times the magnification (1 to 10); the stroked font's size 4 is its
// normal size, and sizes 1 to 10 scale it by 3/5, 2/3, 3/4, 1, 4/3, 5/3,
// 2, 5/2, 3 and 4; size 0 takes the factors of SetUserCharSize. A font
// that is not registered is refused with grFontNotFound and the style
// stays as it was.
void SetTextStyle(int font, int direction, int char_size);
void SetUserCharSize(int mult_x, int div_x, int mult_y, int div_y);
void SetTextJustify(int horiz, int vert);
void GetTextSettings(TextSettingsType& text_info);
// Text at a point, placed by the justification; OutText writes at the
// current position and, for left-justified horizontal text, moves it past
// the text.
void OutTextXY(int x, int y, std::string_view text);
void OutText(std::string_view text);
// The size of a text in the current style, along and across its direction.
// For the stroked font the height is that of the capitals; descenders go
// below it.
int TextWidth(std::string_view text);
int TextHeight(std::string_view text);

// Saving and restoring a rectangle of the screen: ImageSize bytes hold the
// width, the height and one byte per pixel. PutImage combines the image with
// the screen by CopyPut, XORPut, OrPut, AndPut or NotPut.
unsigned ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, void* bitmap);
void PutImage(int x, int y, const void* bitmap, int op);
