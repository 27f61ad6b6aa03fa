/*
 * Writes an X11 window's title, icon title and class straight into its properties, and does
 * nothing for a null window or another video system. The plain title goes to the older properties
 * and the UTF-8 one to the _NET_WM pair.
 */
#include "presenter/window_names.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace tahlos {

void NameWindow(SDL_Window* window, const std::string& utf8_title, const std::string& plain_title,
                const std::string& instance, const std::string& class_name) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills in the struct, so it must be set first.
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;

  // Xlib wants writable, terminated strings, hence the copy.
  std::vector<char> title(plain_title.begin(), plain_title.end());
  title.push_back('\0');
  char* list[] = {title.data()};
  XTextProperty name;
  if (XStringListToTextProperty(list, 1, &name) != 0) {
    XSetWMName(display, xwindow, &name);
    XSetWMIconName(display, xwindow, &name);
    // Xlib allocated the value, so it is freed here.
    XFree(name.value);
  }
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  for (const char* property : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
    XChangeProperty(display, xwindow, XInternAtom(display, property, False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8_title.data()), static_cast<int>(utf8_title.size()));

  std::vector<char> res_name(instance.begin(), instance.end()), res_class(class_name.begin(), class_name.end());
  res_name.push_back('\0');
  res_class.push_back('\0');
  XClassHint hint{res_name.data(), res_class.data()};
  XSetClassHint(display, xwindow, &hint);
  XFlush(display);
}

}  // namespace tahlos
