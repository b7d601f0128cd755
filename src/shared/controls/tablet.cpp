/*
 * Turns Qt tablet events into numbered byte packets and announces them through messages that end
 * in the owner's callbacks. Once Loaded has installed the filter, eventFilter builds a sample from
 * an event, Sample encodes it with PacketBytes and queues it, and Dispatch fetches the bytes back
 * into buffer_ for the handler. The handle context_ gates all of this: samples are dropped until
 * Open sets it and again after Close clears it. Context and the packet size are set by the caller
 * and must agree with each other before packets arrive.
 */
#include "shared/controls/tablet.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputDevice>
#include <QPointingDevice>
#include <QScreen>
#include <QTabletEvent>
#include <algorithm>
#include <cmath>

#include "platform/exceptions.h"

namespace brm {

namespace {

// A function-local static is built on first use, so a query can be set even during static
// initialisation elsewhere. An empty function selects Qt's own device list.
TTabletDeviceQuery& DeviceQuery() {
  static TTabletDeviceQuery query;
  return query;
}

std::vector<std::string> QtTabletDevices() {
  std::vector<std::string> names;
  for (const QInputDevice* device : QInputDevice::devices()) {
    const QInputDevice::DeviceType type = device->type();
    if (type == QInputDevice::DeviceType::Stylus || type == QInputDevice::DeviceType::Airbrush ||
        type == QInputDevice::DeviceType::Puck)
      names.push_back(device->name().toStdString());
  }
  return names;
}

std::vector<std::string> TabletDevices() { return DeviceQuery() ? DeviceQuery()() : QtTabletDevices(); }

QRect DesktopArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The virtual geometry spans all screens of the desktop, not only the primary one. Without a
  // screen the empty rectangle has zero width and height, which MapAxis treats as no mapping.
  return screen ? screen->virtualGeometry() : QRect();
}

// Maps a desktop coordinate from the input area onto the output area.
int32_t MapAxis(double value, int32_t inOrg, int32_t inExt, int32_t outOrg, int32_t outExt) {
  // A zero input extent would divide by zero, so the coordinate is only rounded. Otherwise 480 in
  // an input of origin 0 and extent 1920, with output origin 100 and extent 1000, gives 100 + 250
  // = 350.
  if (inExt == 0) return int32_t(std::lround(value));
  return outOrg + int32_t(std::lround((value - inOrg) * double(outExt) / double(inExt)));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

constexpr double kPi = 3.14159265358979323846;

}  // namespace

// The query is read only while a TTablet is constructed; tablets that exist already keep their
// Present and DeviceName.
void SetTabletDeviceQuery(TTabletDeviceQuery query) { DeviceQuery() = std::move(query); }

// One byte matches the initial PacketSize of 0 plus one, so the limit in FetchPacket holds even
// before SetPacketSize is called.
TTablet::TTablet(QObject* owner) : QObject(owner), buffer_(1, 0) {
  const std::vector<std::string> devices = TabletDevices();
  Present = !devices.empty();
  if (Present) DeviceName = devices.front().substr(0, 101);
}

TTablet::~TTablet() {
  if (filtering_ && QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void TTablet::Loaded() {
  // A second call must not install the filter twice. Without an application object filtering_
  // stays false, so a later call can still succeed.
  if (filtering_ || !QCoreApplication::instance()) return;
  QCoreApplication::instance()->installEventFilter(this);
  filtering_ = true;
}

std::string TTablet::InterfaceId() { return "Qt tablet input"; }

void TTablet::SetEnabled(bool value) {
  enabled_ = value;
  // Open sets contextEnabled_ to true whatever enabled_ holds, so disabling stops samples only for
  // a context that is already open.
  if (Present) contextEnabled_ = value;
}

void TTablet::LoadDefaultContext() {
  Context = TTabletContext();
  if (!Present) return;
  const QRect desktop = DesktopArea();
  Context.lcName = DeviceName;
  // CXO_MESSAGES is not among the defaults. Until the caller adds it, Sample and ProximityChanged
  // announce nothing even when the context is open.
  Context.lcOptions = CXO_SYSTEM;
  Context.lcPktData = PK_X | PK_Y | PK_BUTTONS | PK_NORMAL_PRESSURE;
  Context.lcMoveMask = Context.lcPktData;
  Context.lcBtnDnMask = Context.lcBtnUpMask = 0xFFFFFFFFu;
  Context.lcInOrgX = Context.lcOutOrgX = desktop.left();
  Context.lcInOrgY = Context.lcOutOrgY = desktop.top();
  Context.lcInExtX = Context.lcOutExtX = desktop.width();
  Context.lcInExtY = Context.lcOutExtY = desktop.height();
}

void TTablet::SetPacketSize(uint8_t size) {
  PacketSize = size;
  // Reassigning can move the storage, so a packet pointer kept by a handler must not be used after
  // this call.
  buffer_.assign(size_t(size) + 1, 0);
}

void TTablet::Open() {
  // The counter is shared by all tablets, so their handles differ; 0 is kept to mean that no
  // context is open.
  static uint32_t nextHandle = 0;
  context_ = Present ? ++nextHandle : 0;
  if (context_ == 0) throw Exception("Tablet context failed to open.");
  contextEnabled_ = true;
  Context.lcStatus &= ~CXS_DISABLED;
  // Serial numbers restart at 1, and with haveLast_ false the first packet reports its fields as
  // changed and its cursor as new.
  serial_ = 0;
  haveLast_ = false;
  queue_.clear();
  Dispatch(Context.lcMsgBase + WT_CTXOPEN, context_, Context.lcStatus);
}

void TTablet::Close() {
  if (context_ == 0) return;
  const uint32_t closing = context_;
  // The handle is cleared before the message goes out, so a close handler that calls Close again
  // returns at once. The old handle still travels in the message.
  context_ = 0;
  queue_.clear();
  Dispatch(Context.lcMsgBase + WT_CTXCLOSE, closing, Context.lcStatus);
}

bool TTablet::Dispatch(uint32_t message, uint32_t wParam, uint32_t lParam) {
  const uint32_t offset = message - Context.lcMsgBase;
  // The first test rejects messages below the base, whose unsigned offset would wrap around. With
  // base 0x7FF0, message 0x7FF5 is offset 5, proximity, while 0x7FF8 is refused.
  if (message < Context.lcMsgBase || offset > WT_CSRCHANGE) return false;
  const uint16_t low = uint16_t(lParam & 0xFFFF), high = uint16_t(lParam >> 16);
  switch (offset) {
    case WT_PACKET:
    case WT_CSRCHANGE: {
      const TPacketEvent& handler = offset == WT_PACKET ? OnPacket : OnCursorChanged;
      // Packet messages carry the serial in wParam and the handle in lParam, hence the exchanged
      // arguments. Without a handler the packet stays queued for FetchPacket; with one, a packet
      // already gone means no call.
      if (handler && FetchPacket(lParam, wParam, buffer_.data())) handler(this, wParam, lParam, buffer_.data());
      break;
    }
    case WT_CTXOPEN:
      if (OnContextOpen) OnContextOpen(this, wParam, lParam);
      break;
    case WT_CTXCLOSE:
      if (OnContextClose) OnContextClose(this, wParam, lParam);
      break;
    case WT_CTXUPDATE:
      if (OnContextUpdate) OnContextUpdate(this, wParam, lParam);
      break;
    case WT_CTXOVERLAP:
      if (OnContextOverlap) OnContextOverlap(this, wParam, lParam);
      break;
    case WT_PROXIMITY:
      if (OnProximity) OnProximity(this, wParam, low != 0);
      break;
    case WT_INFOCHANGE:
      if (OnInfoChanged) OnInfoChanged(this, wParam, low, high);
      break;
  }
  return true;
}

bool TTablet::FetchPacket(uint32_t context, uint32_t serial, uint8_t* buffer) {
  // A closed context has handle 0, so 0 must be refused explicitly or it would match.
  if (context == 0 || context != context_) return false;
  const auto it = std::find_if(queue_.begin(), queue_.end(), [&](const TQueued& q) { return q.serial == serial; });
  if (it == queue_.end()) return false;
  // Never more than the buffer of the configured packet size holds.
  const size_t n = std::min(it->bytes.size(), size_t(PacketSize) + 1);
  std::copy(it->bytes.begin(), it->bytes.begin() + ptrdiff_t(n), buffer);
  // Fetching serial 5 from a queue of 3, 4, 5, 6 leaves only 6. A failed search returned earlier
  // and left the queue untouched.
  queue_.erase(queue_.begin(), it + 1);
  return true;
}

std::vector<uint8_t> TTablet::PacketBytes(const TTabletSample& s, uint32_t serial) {
  const TTabletContext& c = Context;
  // Pen direction from the two tilts: azimuth clockwise from up, altitude above the tablet.
  const double dx = std::tan(s.XTilt * kPi / 180), dy = std::tan(s.YTilt * kPi / 180);
  double azimuth = std::atan2(dx, -dy) * 180 / kPi;
  if (azimuth < 0) azimuth += 360;
  const double altitude = std::atan2(1.0, std::hypot(dx, dy)) * 180 / kPi;
  double twist = std::fmod(s.Rotation, 360.0);
  if (twist < 0) twist += 360;
  // The index of each field is its bit number in lcPktData, so the order here fixes both the
  // packet layout and the bits of the changed mask.
  const uint32_t fields[12] = {
      context_,
      TPS_PROXIMITY | (s.Cursor == 2 ? uint32_t(TPS_INVERT) : 0u),
      s.Time,
      0,  // changed: filled below
      serial,
      s.Cursor,
      s.Buttons,
      uint32_t(MapAxis(s.X, c.lcInOrgX, c.lcInExtX, c.lcOutOrgX, c.lcOutExtX)),
      uint32_t(MapAxis(s.Y, c.lcInOrgY, c.lcInExtY, c.lcOutOrgY, c.lcOutExtY)),
      uint32_t(int32_t(std::lround(s.Z))),
      uint32_t(std::lround(std::clamp(s.Pressure, 0.0, 1.0) * NormalPressureMax)),
      uint32_t(int32_t(std::lround(std::clamp(s.TangentialPressure, -1.0, 1.0) * NormalPressureMax))),
  };
  uint32_t changed = 0;
  std::vector<uint8_t> bytes;
  for (int bit = 0; bit < 12; ++bit) {
    // Fields are compared even if the packet omits them. The first packet after Open sets all
    // twelve bits except the mask's own, giving 0xFF7; orientation is not compared.
    if (bit != 3 && (!haveLast_ || fields[bit] != lastFields_[bit])) changed |= 1u << bit;
  }
  for (int bit = 0; bit < 12; ++bit) {
    if (!(c.lcPktData & (1u << bit))) continue;
    Put32(bytes, bit == 3 ? changed : fields[bit]);
  }
  if (c.lcPktData & PK_ORIENTATION) {
    // Angles go out in tenths of a degree. The remainder is taken after rounding, so 359.96
    // degrees rounds to 3600 and wraps to 0.
    Put32(bytes, uint32_t(int32_t(std::lround(azimuth * 10)) % 3600));
    Put32(bytes, uint32_t(int32_t(std::lround(altitude * 10))));
    Put32(bytes, uint32_t(int32_t(std::lround(twist * 10)) % 3600));
  }
  std::copy(fields, fields + 12, lastFields_);
  return bytes;
}

void TTablet::Sample(const TTabletSample& sample) {
  if (context_ == 0 || !contextEnabled_ || !(Context.lcOptions & CXO_MESSAGES)) return;
  // This must be decided before last_ is overwritten below; likewise PacketBytes must run while
  // haveLast_ still describes the previous sample.
  const bool cursorChanged = !haveLast_ || sample.Cursor != last_.Cursor;
  const uint32_t serial = ++serial_;
  queue_.push_back({serial, PacketBytes(sample, serial)});
  while (queue_.size() > QueueSize) queue_.pop_front();
  haveLast_ = true;
  last_ = sample;
  if (cursorChanged && (Context.lcOptions & CXO_CSRMESSAGES)) {
    // The cursor message reads the packet without taking it from the queue for the packet message.
    const TQueued copy = queue_.back();
    Dispatch(Context.lcMsgBase + WT_CSRCHANGE, serial, context_);
    // A cursor handler makes FetchPacket drop the packet, so it is put back; without a handler it
    // is still at the end and must not be doubled.
    if (queue_.empty() || queue_.back().serial != serial) queue_.push_back(copy);
  }
  Dispatch(Context.lcMsgBase + WT_PACKET, serial, context_);
}

void TTablet::ProximityChanged(bool entering) {
  // Reported once per change, however many objects the event reaches.
  if (entering == inProximity_) return;
  // The state is tracked even with no open context, so opening one while the pen is already near
  // gives no entering message.
  inProximity_ = entering;
  if (context_ == 0 || !(Context.lcOptions & CXO_MESSAGES)) return;
  // Low word: entering; high word: the hardware's own proximity.
  Dispatch(Context.lcMsgBase + WT_PROXIMITY, context_, (entering ? 1u : 0u) | (entering ? 1u : 0u) << 16);
}

bool TTablet::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
      // The event reaches the filter at every object it passes on its way to a widget: take it
      // at its first stop, the window.
      if (!watched->isWindowType()) break;
      const auto* tablet = static_cast<QTabletEvent*>(event);
      TTabletSample s;
      switch (tablet->pointerType()) {
        case QPointingDevice::PointerType::Eraser: s.Cursor = 2; break;
        case QPointingDevice::PointerType::Cursor: s.Cursor = 0; break;
        default: s.Cursor = 1; break;
      }
      // Qt's left, right and middle buttons have the values 1, 2 and 4, which are already the
      // packet's bits 0, 1 and 2.
      s.Buttons = uint32_t(tablet->buttons() & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton));
      s.X = tablet->globalPosition().x();
      s.Y = tablet->globalPosition().y();
      s.Z = tablet->z();
      s.Pressure = tablet->pressure();
      s.TangentialPressure = tablet->tangentialPressure();
      s.XTilt = tablet->xTilt();
      s.YTilt = tablet->yTilt();
      s.Rotation = tablet->rotation();
      // Qt's timestamp is wider; keeping 32 bits makes the millisecond count wrap after about 49.7
      // days.
      s.Time = uint32_t(tablet->timestamp());
      Sample(s);
      break;
    }
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity: ProximityChanged(event->type() == QEvent::TabletEnterProximity); break;
    default: break;
  }
  return false;  // every event goes on unchanged
}

}  // namespace brm
