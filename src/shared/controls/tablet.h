// Pen-tablet input as a component: a tablet context that the program opens, and the messages of
// that context (packets, proximity, cursor changes, context opened and closed) turned into
// events. The pen's samples come from Qt's tablet events, seen by an application-wide event
// filter (which passes every event on unchanged). Without a tablet the component is inert:
// Present is false, Open fails, and nothing else happens.
//
// Packets are laid out as the context's packet-data bits ask, each field little-endian in bit
// order: context, status, time, changed, serial number, cursor, buttons, x, y, z, normal
// pressure, tangent pressure (4 bytes each), orientation (azimuth, altitude, twist: 4 bytes
// each). The buffer handed to OnPacket is overwritten by every packet.
#pragma once

#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace brm {

class TTablet;

// Packet-data bits of a context.
enum : uint32_t {
  PK_CONTEXT = 0x1,
  PK_STATUS = 0x2,
  PK_TIME = 0x4,
  PK_CHANGED = 0x8,
  PK_SERIAL_NUMBER = 0x10,
  PK_CURSOR = 0x20,
  PK_BUTTONS = 0x40,
  PK_X = 0x80,
  PK_Y = 0x100,
  PK_Z = 0x200,
  PK_NORMAL_PRESSURE = 0x400,
  PK_TANGENT_PRESSURE = 0x800,
  PK_ORIENTATION = 0x1000
};
// Context options.
enum : uint32_t { CXO_SYSTEM = 0x1, CXO_PEN = 0x2, CXO_MESSAGES = 0x4, CXO_CSRMESSAGES = 0x8 };
// Context status bits.
enum : uint32_t { CXS_DISABLED = 0x1, CXS_OBSCURED = 0x2, CXS_ONTOP = 0x4 };
// Packet status bits.
enum : uint32_t { TPS_PROXIMITY = 0x1, TPS_INVERT = 0x10 };
// The context's messages, as offsets from its message base.
enum : uint32_t {
  WT_DEFBASE = 0x7FF0,
  WT_PACKET = 0,
  WT_CTXOPEN = 1,
  WT_CTXCLOSE = 2,
  WT_CTXUPDATE = 3,
  WT_CTXOVERLAP = 4,
  WT_PROXIMITY = 5,
  WT_INFOCHANGE = 6,
  WT_CSRCHANGE = 7
};

// The description of a tablet context, edited by the caller before Open. The input area is the
// desktop in pixels; the output area is what packets report x and y in.
struct TTabletContext {
  std::string lcName;
  uint32_t lcOptions = 0;
  uint32_t lcStatus = 0;
  uint32_t lcMsgBase = WT_DEFBASE;
  uint32_t lcPktRate = 100;
  uint32_t lcPktData = 0;
  uint32_t lcPktMode = 0;
  uint32_t lcMoveMask = 0;
  uint32_t lcBtnDnMask = 0, lcBtnUpMask = 0;
  int32_t lcInOrgX = 0, lcInOrgY = 0, lcInExtX = 0, lcInExtY = 0;
  int32_t lcOutOrgX = 0, lcOutOrgY = 0, lcOutExtX = 0, lcOutExtY = 0;
};

// One sample of the pen, as the tablet gives it.
struct TTabletSample {
  uint32_t Cursor = 1;   // 0 puck, 1 pen tip, 2 eraser
  uint32_t Buttons = 0;  // bit 0 the tip, 1 the first barrel button, 2 the second
  double X = 0, Y = 0;   // desktop pixels
  double Z = 0;
  double Pressure = 0;            // 0 to 1
  double TangentialPressure = 0;  // -1 to 1
  double XTilt = 0, YTilt = 0;    // degrees
  double Rotation = 0;            // degrees
  uint32_t Time = 0;              // milliseconds
};

using TPacketEvent =
    std::function<void(TTablet* sender, uint32_t packetNumber, uint32_t contextHandle, const uint8_t* packet)>;
using TProximityEvent = std::function<void(TTablet* sender, uint32_t contextHandle, bool entering)>;
using TInfoChangedEvent = std::function<void(TTablet* sender, uint32_t manager, uint16_t category, uint16_t index)>;
using TContextEvent = std::function<void(TTablet* sender, uint32_t contextHandle, uint32_t statusFlags)>;

// The tablet devices of the desktop by name; replaceable so that tests can have a tablet.
using TTabletDeviceQuery = std::function<std::vector<std::string>()>;
void SetTabletDeviceQuery(TTabletDeviceQuery query);  // nullptr: Qt's input devices

class TTablet : public QObject {
  Q_OBJECT
 public:
  // Looks for a tablet: Present and DeviceName (at most 101 characters) follow.
  explicit TTablet(QObject* owner = nullptr);
  ~TTablet() override;

  // Starts watching the application's tablet events.
  void Loaded();

  TPacketEvent OnPacket;
  TPacketEvent OnCursorChanged;
  TProximityEvent OnProximity;
  TInfoChangedEvent OnInfoChanged;
  TContextEvent OnContextOpen;
  TContextEvent OnContextClose;
  TContextEvent OnContextOverlap;
  TContextEvent OnContextUpdate;

  std::string DeviceName;
  uint8_t PacketSize = 0;
  bool Present = false;
  TTabletContext Context;

  bool Enabled() const { return enabled_; }
  // Stores; with a tablet also enables or disables the open context.
  void SetEnabled(bool value);

  // The desktop's default context: system cursor, the first device's name, input and output
  // areas the desktop, x, y, buttons and normal pressure.
  void LoadDefaultContext();
  // Bytes of one packet; the buffer handed to OnPacket has one more.
  void SetPacketSize(uint8_t size);
  // Opens the context described by Context (enabled); raises "Tablet context failed to open."
  // when it cannot be opened.
  void Open();
  void Close();
  uint32_t ContextHandle() const { return context_; }

  // The range of normal pressure in packets, and the interface's name.
  static constexpr uint32_t NormalPressureMax = 1023;
  static std::string InterfaceId();

  // Handles one message of the context (its message base + 0 to 7): true when it was one.
  bool Dispatch(uint32_t message, uint32_t wParam, uint32_t lParam);
  // Copies queued packet `serial` of the context into `buffer` (the packet's bytes, at most
  // PacketSize + 1 of them) and drops it with every older one; false when there is none.
  bool FetchPacket(uint32_t context, uint32_t serial, uint8_t* buffer);

  // A sample of the pen (from Qt's tablet events, or a test): queued as a packet of the open,
  // enabled context, which is then announced (with a cursor change first when the cursor differs
  // from the last packet's).
  void Sample(const TTabletSample& sample);
  // The pen came near or left the tablet.
  void ProximityChanged(bool entering);

  // The number of packets kept for fetching; older ones are dropped.
  static constexpr size_t QueueSize = 32;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TQueued {
    uint32_t serial;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> PacketBytes(const TTabletSample& sample, uint32_t serial);

  bool enabled_ = false;
  bool contextEnabled_ = false;
  bool filtering_ = false;
  uint32_t context_ = 0;
  uint32_t serial_ = 0;
  bool haveLast_ = false;
  bool inProximity_ = false;
  TTabletSample last_;
  uint32_t lastFields_[12] = {};
  std::vector<uint8_t> buffer_;
  std::deque<TQueued> queue_;
};

}  // namespace brm
