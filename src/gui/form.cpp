/*
 * Builds a form's controls from a description array and keeps them in fControls, bottom first.
 * Each control gets the form as its Invalidator, so any change it reports sets fDirty and the next
 * render() repaints the whole buffer. The mouse handlers share fCapture: a left press in mouseDown
 * sets it, and a left release in mouseUp or mouseCaptureLost clears it. Timers live apart in
 * fTimers and run only through timerTick.
 */
#include "gui/form.h"

#include <cstring>
#include <utility>

#include "gui/canvas.h"

namespace gui {

namespace {
// Returned when no timer gives a positive interval, so the platform timer still gets a valid
// period.
constexpr int kIdleIntervalMs = 1000;
}  // namespace

// The size is multiplied as size_t so it cannot overflow int; 1000 x 600 gives 600000 pixels, all
// set to the background colour.
Form::Form(int width, int height, std::uint32_t colour)
    : fWidth(width), fHeight(height), fColour(colour),
      fPixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour) {}

Form::~Form() = default;

// ---- Building ---------------------------------------------------------------

const Bitmap* Form::loadBitmap(const char* name, const Resources& resources) {
    // Each name is decoded once; later Images naming it share the Bitmap that fBitmaps owns.
    if (auto found = fBitmaps.find(name); found != fBitmaps.end()) return found->second.get();
    for (std::size_t i = 0; i < resources.bitmapCount; ++i) {
        const EmbeddedBitmap& entry = resources.bitmaps[i];
        if (std::strcmp(entry.name, name) != 0) continue;
        auto bitmap = std::make_unique<Bitmap>();
        // Data that fails to decode is reported like a missing name and is not cached, so a later
        // lookup decodes and reports it again.
        if (!decodeBmp(entry.data, entry.size, *bitmap)) break;
        return (fBitmaps[name] = std::move(bitmap)).get();
    }
    fBindingErrors.push_back(std::string("bitmap ") + name);
    return nullptr;
}

// Face, pixel height and italic must all match exactly; the first match wins, and no nearby size
// is used instead.
const FontFace* Form::findFont(const FontSpec& wanted, const Resources& resources) const {
    for (std::size_t i = 0; i < resources.fontCount; ++i) {
        const EmbeddedFont& entry = resources.fonts[i];
        if (std::strcmp(entry.face, wanted.face) == 0 && entry.pixelHeight == wanted.pixelHeight &&
            entry.italic == wanted.italic) {
            return entry.font;
        }
    }
    return nullptr;
}

template <class Event, class Map>
void Form::connect(Event& event, const char* handler, const Map& handlers, const char* control) {
    // An absent name leaves the event empty without an error. A name that is missing from this
    // event kind's map is reported, even if it exists under another kind.
    if (handler == nullptr) return;
    if (auto found = handlers.find(handler); found != handlers.end()) {
        event = found->second;
    } else {
        fBindingErrors.push_back(std::string("handler ") + handler + " of " + control);
    }
}

void Form::build(const ControlDescription* description, std::size_t count, const Bindings& bindings,
                 const Resources& resources) {
    for (std::size_t i = 0; i < count; ++i) {
        const ControlDescription& d = description[i];
        // Timers never enter fControls, so they are neither painted nor hit-tested, and only
        // onTimer is connected.
        if (d.kind == ControlKind::Timer) {
            auto timer = std::make_unique<Timer>(d.name, d.intervalMs, d.visible);
            connect(timer->onTimer, d.onTimer, bindings.fNotify, d.name);
            if (auto ref = bindings.fTimers.find(d.name); ref != bindings.fTimers.end()) {
                *ref->second = timer.get();
            } else {
                fBindingErrors.push_back(std::string("reference ") + d.name);
            }
            fTimers.push_back(std::move(timer));
            continue;
        }

        std::unique_ptr<Control> control;
        bool referenced = false;
        if (d.kind == ControlKind::Image) {
            const Bitmap* bitmap = d.bitmap.name ? loadBitmap(d.bitmap.name, resources) : nullptr;
            auto image = std::make_unique<Image>(invalidator(), d.name, d.bounds, d.cursor, d.visible, bitmap,
                                                 d.bitmap.transparent);
            if (auto ref = bindings.fImages.find(d.name); ref != bindings.fImages.end()) {
                *ref->second = image.get();
                referenced = true;
            }
            control = std::move(image);
        } else {
            // Every kind other than Timer and Image becomes a Label. A missing font is recorded,
            // but the Label is still built with a null font.
            const FontFace* font = findFont(d.font, resources);
            if (font == nullptr) fBindingErrors.push_back(std::string("font of ") + d.name);
            auto label = std::make_unique<Label>(invalidator(), d.name, d.bounds, d.cursor, d.visible, font, d.font.colour,
                                                 d.caption ? d.caption : "");
            if (auto ref = bindings.fLabels.find(d.name); ref != bindings.fLabels.end()) {
                *ref->second = label.get();
                referenced = true;
            }
            control = std::move(label);
        }
        if (!referenced) fBindingErrors.push_back(std::string("reference ") + d.name);

        connect(control->onClick, d.onClick, bindings.fNotify, d.name);
        connect(control->onMouseDown, d.onMouseDown, bindings.fButton, d.name);
        connect(control->onMouseMove, d.onMouseMove, bindings.fMove, d.name);
        connect(control->onMouseUp, d.onMouseUp, bindings.fButton, d.name);
        fControls.push_back(std::move(control));
    }
    fDirty = true;
}

// ---- Drawing ----------------------------------------------------------------

const std::uint32_t* Form::render() {
    // A clean form returns the previous pixels untouched. A dirty one clears to the background and
    // paints visible controls bottom first, so later controls cover earlier ones.
    if (fDirty) {
        Canvas canvas(fPixels.data(), fWidth, fHeight);
        canvas.fill({0, 0, fWidth, fHeight}, fColour);
        for (const auto& control : fControls) {
            if (control->visible()) control->paint(canvas);
        }
        fDirty = false;
    }
    return fPixels.data();
}

// ---- Mouse --------------------------------------------------------------------

Control* Form::controlAt(int x, int y) const {
    // Scans from the top of the stack, so where controls overlap, the one built last wins.
    for (auto it = fControls.rbegin(); it != fControls.rend(); ++it) {
        Control* control = it->get();
        if (control->visible() && control->bounds().contains(x, y)) return control;
    }
    return nullptr;
}

void Form::mouseDown(MouseButton button, ShiftState shift, int x, int y) {
    // The left button cannot go down twice: a capture held now lost its release.
    if (button == MouseButton::Left) fCapture = nullptr;
    // While the capture is held, right and middle presses go to the captured control, not to the
    // one under the pointer.
    Control* target = fCapture ? fCapture : controlAt(x, y);
    if (target == nullptr) return;
    if (button == MouseButton::Left) fCapture = target;
    if (target->onMouseDown) target->onMouseDown(button, shift, x - target->left(), y - target->top());
}

void Form::mouseMove(ShiftState shift, int x, int y) {
    Control* target = fCapture ? fCapture : controlAt(x, y);
    if (target == nullptr) return;
    if (target->onMouseMove) target->onMouseMove(shift, x - target->left(), y - target->top());
}

void Form::mouseUp(MouseButton button, ShiftState shift, int x, int y) {
    Control* target = fCapture ? fCapture : controlAt(x, y);
    if (target == nullptr) return;
    // Local copies: a handler may hide the control or change its position.
    const int localX = x - target->left();
    const int localY = y - target->top();
    // Only a left release with a capture ends it, and it clicks only if the captured control is
    // still topmost at the release point.
    if (button == MouseButton::Left && fCapture != nullptr) {
        fCapture = nullptr;
        if (controlAt(x, y) == target && target->onClick) target->onClick();
    }
    if (target->onMouseUp) target->onMouseUp(button, shift, localX, localY);
}

Cursor Form::cursorAt(int x, int y) const {
    const Control* target = fCapture ? fCapture : controlAt(x, y);
    return target ? target->cursor() : Cursor::Arrow;
}

// ---- Timer --------------------------------------------------------------------

int Form::timerIntervalMs() const {
    // Zero means "none yet", so a zero interval is skipped; intervals 250 and 100 give 100.
    int shortest = 0;
    for (const auto& timer : fTimers) {
        if (shortest == 0 || timer->intervalMs() < shortest) shortest = timer->intervalMs();
    }
    // Without a timer the ticks do nothing; a slow one costs nothing.
    return shortest > 0 ? shortest : kIdleIntervalMs;
}

void Form::timerTick() {
    for (const auto& timer : fTimers) {
        // Each enabled timer with a handler runs on every tick: a 500 ms timer beside a 100 ms one
        // is called every 100 ms.
        if (timer->enabled() && timer->onTimer) timer->onTimer();
    }
}

}  // namespace gui
