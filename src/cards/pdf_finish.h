// The PDF as cairo wrote it, with what cairo cannot write: the viewer
// preferences that ask for printing at actual size (/PrintScaling /None),
// so no "fit to page" shrinks the cells. Rewritten with libqpdf.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tahlos {

// Empty, with the reason in error, when the PDF cannot be read back.
std::vector<uint8_t> PrintAtActualSize(const std::vector<uint8_t>& pdf, std::string* error);

}  // namespace tahlos
