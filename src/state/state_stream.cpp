/*
 * Turns each published ShowState into one line of JSON and hands it to a LineWriter. StateJson
 * walks the state in a fixed order through one Json builder, which puts in the commas; Figures,
 * Money and Rounds each append their keys to the object that StateJson has left open. Write
 * numbers the lines from 1 and adds the newline.
 */
#include "state/state_stream.h"

#include <sys/stat.h>

#include "figures/kostka.h"
#include "platform/io/files.h"
#include "platform/runtime/halt.h"
#include "state/line_writer.h"

namespace tahlos {

namespace {

// A reader may fall this far behind before the oldest lines go (about a
// hundred lines, far more than a pause's worth).
constexpr size_t kFifoBacklog = 256 * 1024;

// Appends to a single string and keeps one flag, fresh_, that tells whether the next item needs a
// comma before it. Nesting is not checked: the caller must match every Open with the right Close
// and put a Key before each value in an object.
class Json {
 public:
  Json& Key(std::string_view key) {
    Comma();
    out_ += '"';
    out_ += key;
    out_ += "\":";
    // The value after a key takes no comma, so Key("a").Num(1).Key("b").Num(2) gives "a":1,"b":2.
    fresh_ = true;
    return *this;
  }
  Json& Num(int64_t n) {
    Comma();
    out_ += std::to_string(n);
    return *this;
  }
  Json& Str(std::string_view s) {
    Comma();
    out_ += '"';
    for (char c : s) {
      if (c == '"' || c == '\\') out_ += '\\';
      out_ += c;
    }
    out_ += '"';
    return *this;
  }
  Json& Bool(bool b) {
    Comma();
    out_ += b ? "true" : "false";
    return *this;
  }
  Json& Null() {
    Comma();
    out_ += "null";
    return *this;
  }
  // A number, or null where 0 means none.
  Json& NumOr(int64_t n) { return n == 0 ? Null() : Num(n); }
  Json& Open(char bracket) {
    Comma();
    out_ += bracket;
    fresh_ = true;
    return *this;
  }
  Json& Close(char bracket) {
    out_ += bracket;
    // Clearing the flag matters after an empty array: Open left it set, and the next item would
    // otherwise follow the bracket without a comma.
    fresh_ = false;
    return *this;
  }
  template <typename T>
  Json& Numbers(const std::vector<T>& v) {
    Open('[');
    for (T n : v) Num(n);
    return Close(']');
  }
  std::string Take() { return std::move(out_); }

 private:
  void Comma() {
    if (!fresh_) out_ += ',';
    fresh_ = false;
  }
  std::string out_;
  bool fresh_ = true;
};

std::string_view SpinName(WheelState::Spin spin) {
  // Indexed by the enum's value, so the names must stay in the order of WheelState::Spin, and a
  // new value needs a name here.
  constexpr std::string_view kNames[] = {"starting", "spinning", "slowing", "stopped"};
  return kNames[static_cast<size_t>(spin)];
}

void Figures(Json& j, const ShowState& s) {
  j.Key("figures").Open('[');
  for (int k = 0; k < kFigures; ++k) {
    const FigureState& f = s.figures[k];
    j.Open('{').Key("figure").Str(kFigureKeys[k]).Key("prize").Num(kFigurePrizes[k]);
    j.Key("won").Bool(f.won).Key("draw").NumOr(f.draw).Key("paid").Open('[');
    for (const Paid& p : f.paid) j.Open('{').Key("ticket").Num(p.ticket).Key("prize").Num(p.prize).Close('}');
    j.Close(']').Close('}');
  }
  j.Close(']');
}

void Money(Json& j, const ShowState& s) {
  j.Key("money").Open('[');
  for (size_t i = 0; i < s.money.size(); ++i) {
    const TicketState& t = s.money[i];
    // Tickets are numbered from 1, so money[0] goes out as ticket 1.
    j.Open('{').Key("ticket").Num(static_cast<int64_t>(i + 1)).Key("money").Num(t.money).Key("credit").Num(t.credit);
    j.Key("dice").Open('[');
    for (const DiceFace& d : t.dice)
      j.Open('{').Key("face").Num(d.face).Key("draw").Num(d.draw).Key("prize").Num(int64_t{d.face} * CenaBodu).Close('}');
    j.Close(']').Close('}');
  }
  j.Close(']').Key("leaders").Numbers(s.Leaders());
}

// All three keys are written every time, with null for a round that is not there, so a reader
// finds the same keys in every line.
void Rounds(Json& j, const ShowState& s) {
  j.Key("wheel");
  if (const auto& w = s.wheel) {
    j.Open('{').Key("ticket").NumOr(w->ticket).Key("spin").Str(SpinName(w->spin));
    j.Key("multiplier").Num(w->multiplier).Key("results").Open('[');
    for (const std::string& r : w->results) j.Str(r);
    j.Close(']').Key("done").Bool(w->done).Key("change").Num(w->change).Close('}');
  } else {
    j.Null();
  }
  j.Key("duel");
  if (const auto& d = s.duel) {
    // A ticket of 0 becomes null rather than being left out, which keeps the array at two
    // elements.
    j.Open('{').Key("bells").Num(d->bells).Key("tickets").Open('[').NumOr(d->first).NumOr(d->second).Close(']');
    j.Key("on_turn").NumOr(d->on_turn).Key("framed").Num(d->framed).Key("opened").Numbers(d->opened);
    j.Key("wrong").Num(d->wrong).Key("winner").NumOr(d->winner).Key("prize").Num(d->prize).Close('}');
  } else {
    j.Null();
  }
  j.Key("absolute");
  if (const auto& a = s.absolute) {
    j.Open('{').Key("tickets").Numbers(a->tickets).Key("money").Num(a->money).Close('}');
  } else {
    j.Null();
  }
}

}  // namespace

std::string StateJson(uint64_t seq, uint32_t ms, const ShowState& s) {
  Json j;
  j.Open('{').Key("seq").Num(static_cast<int64_t>(seq)).Key("ms").Num(ms).Key("mode").Str(ModeName(s.mode)).Key("tickets").Num(s.tickets);
  j.Key("set").Str(s.set).Key("digests").Open('[');
  for (const std::string& d : s.digests) j.Str(d);
  j.Close(']');
  j.Key("pace_ms").Num(s.pace_ms).Key("wait_ends_at");
  // Tested as an optional and not through NumOr, so an end time of 0 would still go out as a
  // number.
  if (s.wait_ends_at) {
    j.Num(*s.wait_ends_at);
  } else {
    j.Null();
  }
  j.Key("ticket_shown").NumOr(s.ticket_shown).Key("draws").Num(s.draws()).Key("ball");
  if (s.ball() != 0) {
    j.Open('{').Key("letter").Str(std::string(1, LetterOf(s.ball()))).Key("number").Num(s.ball()).Close('}');
  } else {
    j.Null();
  }
  // Up to five entries from the end of called, the last one first: 4, 18, 33, 47, 60, 71 gives 71,
  // 60, 47, 33, 18. The min keeps the range inside the vector when fewer have been called.
  std::vector<uint8_t> last(s.called.rbegin(), s.called.rbegin() + std::min<size_t>(5, s.called.size()));
  j.Key("last").Numbers(last).Key("called").Numbers(s.called);
  Figures(j, s);
  Money(j, s);
  Rounds(j, s);
  j.Close('}');
  return j.Take();
}

StateStream::StateStream(std::string path) {
  struct stat st {};
  // A path that does not exist fails the stat and counts as a regular file, so it goes through the
  // CanWrite test below.
  const bool fifo = ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
  // An old file stays as it is until there is a state to write over it.
  std::string why;
  if (!fifo && !CanWrite(path, why)) Fail("TAHLOS_STATE: cannot open '" + path + "': " + why);
  writer_ = std::make_unique<LineWriter>("TAHLOS_STATE", std::move(path), fifo, kFifoBacklog);
}

// Defined here because the header only declares LineWriter, and unique_ptr needs the whole type to
// delete it.
StateStream::~StateStream() = default;

void StateStream::Write(uint32_t ms, const ShowState& state) { writer_->Put(StateJson(++lines_, ms, state) + '\n'); }

}  // namespace tahlos
