// Names a window as the X window system's conventions ask: WM_NAME in
// COMPOUND_TEXT (which every tool reads), _NET_WM_NAME in UTF-8, and a
// WM_CLASS of its own, so a window manager's rule can place it. Nothing
// happens on other window systems.
#pragma once

#include <string>

struct SDL_Window;

namespace tahlos {

void NameWindow(SDL_Window* window, const std::string& utf8_title, const std::string& instance,
                const std::string& class_name);

}  // namespace tahlos
