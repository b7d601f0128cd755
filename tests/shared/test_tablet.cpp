/*
 * Checks how a TTablet turns pen input into binary packets and which handlers it calls on the way.
 * Input goes in through Sample, Dispatch, ProximityChanged or, in one test, a Qt event; packets
 * come out through OnPacket or FetchPacket and are decoded at byte offsets that follow from
 * lcPktData. A context is set up in a fixed order: load the defaults, adjust fields and packet
 * size, then open. The device query is not tied to one tablet, so the fixture installs it before
 * each test and removes it afterwards.
 */
#include "shared/controls/tablet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace brm {
namespace {

// Builds the number low byte first, whatever the machine's byte order or the alignment of p: bytes
// 02 01 00 00 give 0x0102. Each byte is widened before its shift, because a plain uint8_t is
// promoted to int and p[3] << 24 could reach the sign bit.
uint32_t Read32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A desktop with one tablet for the length of a test.
class TabletTest : public testing::Test {
 protected:
  void SetUp() override {
    SetTabletDeviceQuery([] { return std::vector<std::string>{"Pen Tablet 6x8"}; });
  }
  void TearDown() override { SetTabletDeviceQuery(nullptr); }

  // The main window's start-up sequence.
  static void OpenAsTheMainWindowDoes(TTablet& tablet) {
    tablet.LoadDefaultContext();
    tablet.Context.lcOptions |= 0x0D;
    // Five bits are set for five fields of four bytes each, hence the packet size of 20. The tests
    // read them as cursor, buttons, x, y and pressure at offsets 0, 4, 8, 12 and 16.
    tablet.Context.lcPktData = 0x5E0;
    tablet.Context.lcMsgBase = 0x7FF0;
    tablet.SetPacketSize(20);
    tablet.Open();
  }
};

struct TPacketLog {
  struct TEntry {
    uint32_t serial, context;
    std::vector<uint8_t> bytes;
  };
  std::vector<TEntry> entries;
  // The handler keeps a pointer to this log, so the log must stay in place while packets can
  // arrive. The size may be at most one more than the tablet's packet size, which is the length of
  // the buffer behind the packet pointer.
  TPacketEvent Handler(size_t size) {
    return [this, size](TTablet*, uint32_t serial, uint32_t context, const uint8_t* packet) {
      entries.push_back({serial, context, std::vector<uint8_t>(packet, packet + size)});
    };
  }
};

// Uses TEST and not TEST_F, so the fixture's query is not installed. Only Open fails, by throwing;
// the other calls pass quietly, and Enabled keeps the value it is given even with no tablet
// present.
TEST(Tablet, WithoutATabletNothingFails) {
  TTablet tablet;
  tablet.Loaded();
  EXPECT_FALSE(tablet.Present);
  EXPECT_EQ(tablet.DeviceName, "");
  tablet.SetEnabled(true);
  EXPECT_TRUE(tablet.Enabled());
  tablet.LoadDefaultContext();
  EXPECT_EQ(tablet.Context.lcPktData, 0u);
  bool opened = false;
  tablet.OnContextOpen = [&](TTablet*, uint32_t, uint32_t) { opened = true; };
  try {
    tablet.Open();
    ADD_FAILURE() << "opened without a tablet";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Tablet context failed to open.");
  }
  EXPECT_FALSE(opened);
  EXPECT_EQ(tablet.ContextHandle(), 0u);
  bool packet = false;
  tablet.OnPacket = [&](TTablet*, uint32_t, uint32_t, const uint8_t*) { packet = true; };
  tablet.Sample(TTabletSample{});
  EXPECT_FALSE(packet);
}

// The first device's name is kept to at most 101 characters.
TEST_F(TabletTest, TheDeviceNameKeepsAtMost101Characters) {
  std::string name;
  for (int i = 0; i < 150; ++i) name += char('a' + i % 26);
  for (const size_t length : {size_t(150), size_t(101), size_t(100)}) {
    const std::string given = name.substr(0, length);
    // The lambda holds its own copy of the name because the query stays installed after this
    // iteration's string is gone. The second device shows that only the first name is used.
    SetTabletDeviceQuery([given] { return std::vector<std::string>{given, "Second"}; });
    TTablet tablet;
    EXPECT_TRUE(tablet.Present);
    EXPECT_EQ(tablet.DeviceName, name.substr(0, std::min<size_t>(length, 101))) << length;
  }
}

TEST_F(TabletTest, PacketsOfTheMainWindowsContext) {
  TTablet tablet;
  EXPECT_TRUE(tablet.Present);
  EXPECT_EQ(tablet.DeviceName, "Pen Tablet 6x8");
  uint32_t openedHandle = 0;
  tablet.OnContextOpen = [&](TTablet*, uint32_t context, uint32_t) { openedHandle = context; };
  TPacketLog packets, cursors;
  // One byte more than the packet size, so that the test can see the byte after the packet's 20
  // left at zero.
  tablet.OnPacket = packets.Handler(21);
  tablet.OnCursorChanged = cursors.Handler(21);
  OpenAsTheMainWindowDoes(tablet);
  ASSERT_NE(tablet.ContextHandle(), 0u);
  EXPECT_EQ(openedHandle, tablet.ContextHandle());
  // The default context maps the desktop onto itself.
  EXPECT_EQ(tablet.Context.lcInExtX, tablet.Context.lcOutExtX);

  TTabletSample s;
  s.Cursor = 1;
  s.Buttons = 1;
  // The fractions show rounding to the nearest whole unit: 120.4 becomes 120 and 75.6 becomes 76.
  s.X = tablet.Context.lcInOrgX + 120.4;
  s.Y = tablet.Context.lcInOrgY + 75.6;
  s.Pressure = 0.5;
  tablet.Sample(s);
  s.Cursor = 2;  // the eraser
  s.Buttons = 0;
  s.Pressure = 1.0;
  tablet.Sample(s);
  // Same cursor as before, so this sample gives a third packet but no third cursor message. Its
  // pressure is 0.25 x 1023 = 255.75, rounded to 256.
  s.Pressure = 0.25;
  tablet.Sample(s);

  ASSERT_EQ(packets.entries.size(), 3u);
  const uint8_t* p = packets.entries[0].bytes.data();
  EXPECT_EQ(packets.entries[0].serial, 1u);
  EXPECT_EQ(packets.entries[0].context, tablet.ContextHandle());
  EXPECT_EQ(Read32(p), 1u);                                           // cursor
  EXPECT_EQ(Read32(p + 4), 1u);                                       // buttons
  EXPECT_EQ(int32_t(Read32(p + 8)), tablet.Context.lcOutOrgX + 120);  // x
  EXPECT_EQ(int32_t(Read32(p + 12)), tablet.Context.lcOutOrgY + 76);  // y
  EXPECT_EQ(Read32(p + 16), 512u);                                    // 0.5 of 1023, rounded
  EXPECT_EQ(p[20], 0);                                                // only 20 bytes written
  EXPECT_EQ(Read32(packets.entries[1].bytes.data()), 2u);
  EXPECT_EQ(Read32(packets.entries[1].bytes.data() + 16), 1023u);
  EXPECT_EQ(Read32(packets.entries[2].bytes.data() + 16), 256u);
  // A cursor message for the first packet and for the change to the eraser, with their packets.
  ASSERT_EQ(cursors.entries.size(), 2u);
  EXPECT_EQ(cursors.entries[0].serial, 1u);
  EXPECT_EQ(cursors.entries[1].serial, 2u);
  EXPECT_EQ(cursors.entries[1].bytes, packets.entries[1].bytes);

  bool closed = false;
  tablet.OnContextClose = [&](TTablet*, uint32_t context, uint32_t) { closed = context == openedHandle; };
  tablet.Close();
  EXPECT_TRUE(closed);
  tablet.Sample(s);
  EXPECT_EQ(packets.entries.size(), 3u);
}

TEST_F(TabletTest, PacketFieldsFollowTheDataBits) {
  TTablet tablet;
  tablet.LoadDefaultContext();
  tablet.Context.lcOptions |= CXO_MESSAGES;
  // The order of the names here does not matter: the packet is laid out as status, changed, serial
  // number, orientation. Orientation takes three values (azimuth, altitude, twist), so these four
  // bits need 6 x 4 = 24 bytes.
  tablet.Context.lcPktData = PK_SERIAL_NUMBER | PK_CHANGED | PK_STATUS | PK_ORIENTATION;
  // Output area twice the input area, from an origin of its own.
  tablet.Context.lcInOrgX = 0;
  tablet.Context.lcInExtX = 1000;
  tablet.Context.lcOutOrgX = 50;
  tablet.Context.lcOutExtX = 2000;
  tablet.SetPacketSize(24);
  TPacketLog packets;
  tablet.OnPacket = packets.Handler(24);
  tablet.Open();
  TTabletSample s;
  s.Cursor = 2;
  s.XTilt = 0;
  s.YTilt = -45;  // leaning away from the user: azimuth 0, altitude 45
  // Twist is given in tenths of a degree and not as a negative number, so -90 degrees wraps to 270
  // and appears as 2700.
  s.Rotation = -90;
  tablet.Sample(s);
  // Only x moves, and the changed mask reports it although PK_X is not among the fields this
  // packet carries.
  s.X = 10;
  tablet.Sample(s);
  ASSERT_EQ(packets.entries.size(), 2u);
  const uint8_t* p = packets.entries[0].bytes.data();
  EXPECT_EQ(Read32(p), TPS_PROXIMITY | TPS_INVERT);  // status
  EXPECT_EQ(Read32(p + 8), 1u);                      // serial number
  EXPECT_EQ(Read32(p + 12), 0u);                     // azimuth
  EXPECT_EQ(Read32(p + 16), 450u);                   // altitude
  EXPECT_EQ(Read32(p + 20), 2700u);                  // twist
  // Of the second packet only the serial number and x changed.
  EXPECT_EQ(Read32(packets.entries[1].bytes.data() + 4), PK_SERIAL_NUMBER | PK_X);

  // The open context takes up the new fields and size with the next sample, without being opened
  // again.
  tablet.Context.lcPktData = PK_X;
  tablet.SetPacketSize(4);
  tablet.Sample(s);
  ASSERT_EQ(packets.entries.size(), 3u);
  EXPECT_EQ(Read32(packets.entries[2].bytes.data()), 70u);  // 50 + 10 x 2
}

// The pen's direction from both tilts, in tenths of a degree: azimuth clockwise from up, altitude
// above the tablet (90 degrees upright), each tilt measured in degrees.
TEST_F(TabletTest, OrientationComesFromBothTiltsInDegrees) {
  struct TCase {
    double xTilt, yTilt;
    uint32_t azimuth, altitude;
  } cases[] = {
      {45, 0, 900, 450},    // leaning right
      {0, 45, 1800, 450},   // leaning towards the user
      {-45, 0, 2700, 450},  // leaning left
      {45, -45, 450, 353},  // right and away: tan 45 = 1 both ways, altitude atan(1 / sqrt 2)
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xTilt << "," << c.yTilt);
    TTablet tablet;
    tablet.LoadDefaultContext();
    tablet.Context.lcOptions |= CXO_MESSAGES;
    tablet.Context.lcPktData = PK_ORIENTATION;
    tablet.SetPacketSize(12);
    TPacketLog packets;
    tablet.OnPacket = packets.Handler(12);
    tablet.Open();
    TTabletSample s;
    s.XTilt = c.xTilt;
    s.YTilt = c.yTilt;
    tablet.Sample(s);
    ASSERT_EQ(packets.entries.size(), 1u);
    EXPECT_EQ(Read32(packets.entries[0].bytes.data()), c.azimuth);
    // For tilts of 45 and -45 the altitude is 35.26 degrees, which is 352.6 tenths and rounds to
    // 353.
    EXPECT_EQ(Read32(packets.entries[0].bytes.data() + 4), c.altitude);
  }
}

TEST_F(TabletTest, ASmallPacketSizeNeverOverrunsTheBuffer) {
  TTablet tablet;
  TPacketLog packets;
  tablet.OnPacket = packets.Handler(9);
  OpenAsTheMainWindowDoes(tablet);
  tablet.SetPacketSize(8);  // the 20-byte packet does not fit: the buffer takes its first 9 bytes
  TTabletSample s;
  s.Cursor = 1;
  s.Buttons = 5;
  // Stored low byte first, x gets only its 0x02 into the ninth byte, given an output origin of 0.
  s.X = tablet.Context.lcInOrgX + 0x0102;
  tablet.Sample(s);
  ASSERT_EQ(packets.entries.size(), 1u);
  EXPECT_EQ(packets.entries[0].bytes, (std::vector<uint8_t>{1, 0, 0, 0, 5, 0, 0, 0, 0x02}));
}

TEST_F(TabletTest, PacketsWaitForTheirMessageAndOldOnesAreDropped) {
  TTablet tablet;
  OpenAsTheMainWindowDoes(tablet);
  // Without OnPacket the packet message fetches nothing: every packet stays queued.
  TTabletSample s;
  // Eight more samples than the queue holds push out serials 1 to 8. Serial n carries the x offset
  // n - 1, which is why serial 9 is expected to show 8.
  for (int i = 0; i < int(TTablet::QueueSize) + 8; ++i) {
    s.X = tablet.Context.lcInOrgX + i;
    tablet.Sample(s);
  }
  std::vector<uint8_t> buffer(21);
  const uint32_t ctx = tablet.ContextHandle();
  EXPECT_FALSE(tablet.FetchPacket(ctx, 8, buffer.data()));  // beyond the queue
  // A wrong context handle is refused and takes nothing from the queue: serial 9 can still be
  // fetched next.
  EXPECT_FALSE(tablet.FetchPacket(ctx + 1, 20, buffer.data()));
  ASSERT_TRUE(tablet.FetchPacket(ctx, 9, buffer.data()));  // the oldest kept
  EXPECT_EQ(int32_t(Read32(buffer.data() + 8)), tablet.Context.lcOutOrgX + 8);
  // Fetching serial 20 also discards the older ones still queued, 10 to 19, while later serials
  // such as 40 remain.
  ASSERT_TRUE(tablet.FetchPacket(ctx, 20, buffer.data()));
  EXPECT_FALSE(tablet.FetchPacket(ctx, 15, buffer.data()));  // taken with the newer one
  EXPECT_FALSE(tablet.FetchPacket(ctx, 20, buffer.data()));
  EXPECT_TRUE(tablet.FetchPacket(ctx, 40, buffer.data()));

  // Disabled, the context sends no packets.
  TPacketLog packets;
  tablet.OnPacket = packets.Handler(21);
  tablet.SetEnabled(false);
  // This sample is lost, not held back: after enabling again, the log holds only the next sample's
  // packet.
  tablet.Sample(s);
  EXPECT_TRUE(packets.entries.empty());
  tablet.SetEnabled(true);
  tablet.Sample(s);
  EXPECT_EQ(packets.entries.size(), 1u);
}

TEST_F(TabletTest, MessagesOfTheContext) {
  TTablet tablet;
  OpenAsTheMainWindowDoes(tablet);
  std::vector<std::string> seen;
  tablet.OnProximity = [&](TTablet*, uint32_t context, bool entering) {
    seen.push_back("proximity " + std::to_string(context) + (entering ? " in" : " out"));
  };
  // The category comes from the low word of lParam and the index from the high word: 0x00030002
  // arrives as 2 and 3.
  tablet.OnInfoChanged = [&](TTablet*, uint32_t manager, uint16_t category, uint16_t index) {
    seen.push_back("info " + std::to_string(manager) + " " + std::to_string(category) + " " + std::to_string(index));
  };
  tablet.OnContextUpdate = [&](TTablet*, uint32_t context, uint32_t status) {
    seen.push_back("update " + std::to_string(context) + " " + std::to_string(status));
  };
  tablet.OnContextOverlap = [&](TTablet*, uint32_t context, uint32_t status) {
    seen.push_back("overlap " + std::to_string(context) + " " + std::to_string(status));
  };
  struct Case {
    uint32_t message, wParam, lParam;
    bool handled;
    std::string seen;
  };
  // Messages count from lcMsgBase, 0x7FF0: +3 is update, +4 overlap, +5 proximity and +6
  // information. Numbers outside the context's range return false, while a packet message counts
  // as handled even with no handler to call.
  const Case cases[] = {
      {0x7FF5, 9, 0x00010000, true, "proximity 9 out"},  // only the low word tells
      {0x7FF5, 9, 0x00000001, true, "proximity 9 in"},
      {0x7FF6, 7, 0x00030002, true, "info 7 2 3"},
      {0x7FF3, 4, 6, true, "update 4 6"},
      {0x7FF4, 4, 2, true, "overlap 4 2"},
      {0x7FF0, 1, 99, true, ""},  // a packet without OnPacket: nothing
      {0x7FEF, 1, 1, false, ""},
      {0x7FF8, 1, 1, false, ""},
      {0x0200, 1, 1, false, ""},
  };
  for (const Case& c : cases) {
    seen.clear();
    EXPECT_EQ(tablet.Dispatch(c.message, c.wParam, c.lParam), c.handled) << std::hex << c.message;
    EXPECT_EQ(seen.empty() ? "" : seen[0], c.seen) << std::hex << c.message;
  }
  // The pen's own proximity changes are reported once each.
  seen.clear();
  // The proximity messages dispatched above do not touch this state: the last one reported context
  // 9 entering, yet the first call here is still reported. The repeated true is suppressed.
  tablet.ProximityChanged(true);
  tablet.ProximityChanged(true);
  tablet.ProximityChanged(false);
  const std::string ctx = std::to_string(tablet.ContextHandle());
  EXPECT_EQ(seen, (std::vector<std::string>{"proximity " + ctx + " in", "proximity " + ctx + " out"}));
}

// A widget that counts the events it receives.
class TCountingWidget : public QWidget {
 public:
  int tabletEvents = 0, userEvents = 0;

 protected:
  // Tablet presses are counted and passed on to QWidget. User events end here with true, which is
  // the result sendEvent hands back to the test.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::TabletPress) ++tabletEvents;
    if (e->type() == QEvent::User) {
      ++userEvents;
      e->accept();
      return true;
    }
    return QWidget::event(e);
  }
};

TEST_F(TabletTest, TabletEventsBecomePacketsAndGoOnUnchanged) {
  TTablet tablet;
  tablet.Loaded();
  TPacketLog packets;
  tablet.OnPacket = packets.Handler(21);
  OpenAsTheMainWindowDoes(tablet);
  TCountingWidget widget;
  widget.resize(100, 80);
  widget.show();
  ASSERT_NE(widget.windowHandle(), nullptr);
  const QPointingDevice stylus("Pen Tablet 6x8", 4711, QInputDevice::DeviceType::Stylus,
                               QPointingDevice::PointerType::Pen,
                               QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
  const QPointF local(10, 20), global = widget.mapToGlobal(QPointF(10, 20));
  QTabletEvent press(QEvent::TabletPress, &stylus, local, global, 0.75, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::LeftButton,
                     Qt::LeftButton);
  // The event goes to the native window, which exists because the widget was shown, and Qt passes
  // it on to the widget. Handling both deliveries would log two packets. The pressure is 0.75 x
  // 1023 = 767.25, rounded to 767.
  QCoreApplication::sendEvent(widget.windowHandle(), &press);
  ASSERT_EQ(packets.entries.size(), 1u);  // once, though the event passed the window and the widget
  EXPECT_EQ(Read32(packets.entries[0].bytes.data() + 16), 767u);
  EXPECT_EQ(widget.tabletEvents, 1);
  QEvent user(QEvent::User);
  EXPECT_TRUE(QCoreApplication::sendEvent(&widget, &user));
  EXPECT_EQ(widget.userEvents, 1);
}

}  // namespace
}  // namespace brm
