#include "cards/pdf_finish.h"

// The current API only (no PointerHolder); qpdf asks for the choice to be said.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace tahlos {

std::vector<uint8_t> PrintAtActualSize(const std::vector<uint8_t>& pdf, std::string* error) {
  try {
    QPDF q;
    q.setSuppressWarnings(true);
    q.processMemoryFile("cards", reinterpret_cast<const char*>(pdf.data()), pdf.size());
    q.getRoot().replaceKey("/ViewerPreferences", QPDFObjectHandle::parse("<< /PrintScaling /None >>"));
    QPDFWriter w(q);
    w.setOutputMemory();
    w.setDeterministicID(true);  // the same cards give the same file
    w.write();
    const std::shared_ptr<Buffer> out = w.getBufferSharedPointer();
    return {out->getBuffer(), out->getBuffer() + out->getSize()};
  } catch (const std::exception& e) {
    *error = std::string("Cannot make the cards: ") + e.what();
    return {};
  }
}

}  // namespace tahlos
