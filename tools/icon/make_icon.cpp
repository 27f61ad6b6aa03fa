// Draws the program's icon, a bingo ticket in the show's colours with a
// winning diagonal marked and a drawn ball beside it, at every size the
// icon theme asks for: DIR/<N>x<N>/apps/tahlos.png.
//   tahlos_make_icon DIR
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

constexpr std::array<int, 8> kSizes = {16, 22, 24, 32, 48, 64, 128, 256};

struct Rgb {
  double r, g, b;
};
// The show's palette: blue screen, white ticket, red marks, yellow ball.
constexpr Rgb kBlue{0.0, 0.0, 0xAA / 255.0};
constexpr Rgb kWhite{1.0, 1.0, 1.0};
constexpr Rgb kGrey{0x55 / 255.0, 0x55 / 255.0, 0x55 / 255.0};
constexpr Rgb kRed{0xAA / 255.0, 0.0, 0.0};
constexpr Rgb kYellow{1.0, 1.0, 0x55 / 255.0};
constexpr Rgb kBrown{0xAA / 255.0, 0x55 / 255.0, 0.0};

void Colour(cairo_t* cr, Rgb c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// The ticket's 5x5 grid in a square of side `side` at (x, y), its diagonal
// marked. Grid lines only where they stay visible (from 32 px up).
void Ticket(cairo_t* cr, double x, double y, double side, int size) {
  Colour(cr, kWhite);
  RoundedRect(cr, x, y, side, side, side * 0.06);
  cairo_fill(cr);
  const double pad = side * 0.06;
  const double cell = (side - 2 * pad) / 5;
  if (size >= 32) {
    Colour(cr, kGrey);
    cairo_set_line_width(cr, std::max(1.0, side / 110));
    for (int i = 0; i <= 5; ++i) {
      cairo_move_to(cr, x + pad + i * cell, y + pad);
      cairo_line_to(cr, x + pad + i * cell, y + side - pad);
      cairo_move_to(cr, x + pad, y + pad + i * cell);
      cairo_line_to(cr, x + side - pad, y + pad + i * cell);
    }
    cairo_stroke(cr);
  }
  Colour(cr, kRed);
  for (int i = 0; i < 5; ++i) {
    cairo_arc(cr, x + pad + (i + 0.5) * cell, y + pad + (i + 0.5) * cell, cell * 0.38, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

void Ball(cairo_t* cr, double cx, double cy, double radius) {
  Colour(cr, kYellow);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_fill_preserve(cr);
  Colour(cr, kBrown);
  cairo_set_line_width(cr, radius * 0.16);
  cairo_stroke(cr);
  Colour(cr, kWhite);
  cairo_arc(cr, cx - radius * 0.35, cy - radius * 0.35, radius * 0.22, 0, 2 * M_PI);
  cairo_fill(cr);
}

void Draw(cairo_t* cr, int size) {
  const double s = size;
  Colour(cr, kBlue);
  RoundedRect(cr, 0, 0, s, s, s * 0.18);
  cairo_fill(cr);
  Ticket(cr, s * 0.10, s * 0.10, s * 0.62, size);
  Ball(cr, s * 0.72, s * 0.72, s * 0.21);
}

bool WriteIcon(const std::filesystem::path& dir, int size) {
  const std::string edge = std::to_string(size);
  const auto folder = dir / (edge + "x" + edge) / "apps";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "tahlos_make_icon: %s: %s\n", folder.c_str(), ec.message().c_str());
    return false;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  Draw(cr, size);
  cairo_destroy(cr);
  const auto file = folder / "tahlos.png";
  const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "tahlos_make_icon: %s: %s\n", file.c_str(), cairo_status_to_string(status));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tahlos_make_icon DIR\n");
    return 2;
  }
  for (int size : kSizes) {
    if (!WriteIcon(argv[1], size)) return 1;
  }
  return 0;
}
