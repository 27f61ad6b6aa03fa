// Names a window as the X window system's conventions ask: WM_NAME as a
// STRING (Latin-1, which every tool reads; plain_title says it without the
// characters Latin-1 lacks), _NET_WM_NAME in UTF-8, and a WM_CLASS of its
// own, so a window manager's rule can place it. Nothing happens on other
// window systems.
#pragma once

#include <string>

struct SDL_Window;

namespace tahlos {

void NameWindow(SDL_Window* window, const std::string& utf8_title, const std::string& plain_title,
                const std::string& instance, const std::string& class_name);

}  // namespace tahlos
