#!/usr/bin/python3
# Every change of a label's text in the running programs, as the programs
# announce it on the accessibility bus of the session bus in
# DBUS_SESSION_BUS_ADDRESS, one line each until SECONDS have passed:
#   <wall clock ns at arrival> <TAB> PID <TAB> TEXT
# Only texts that match PATTERN (a regular expression, default mm:ss) are
# printed. A label's change reaches the bus from the program's GUI thread at
# once, so the times show when that thread drew each second. Qt announces
# them when started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
#   ticks.py SECONDS [PATTERN]
import re
import sys
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib  # noqa: E402 (python3-gi, beside python3-dbus)


def main():
    seconds = float(sys.argv[1])
    pattern = re.compile(sys.argv[2] if len(sys.argv) > 2 else r"^[0-9][0-9]:[0-9][0-9]$")
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    session = dbus.SessionBus()
    address = dbus.Interface(session.get_object("org.a11y.Bus", "/org/a11y/bus"), "org.a11y.Bus").GetAddress()
    bus = dbus.bus.BusConnection(str(address))
    driver = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    pids = {}

    def pid_of(sender):
        if sender not in pids:
            try:
                pids[sender] = int(driver.GetConnectionUnixProcessID(sender, dbus_interface="org.freedesktop.DBus"))
            except dbus.DBusException:
                pids[sender] = 0
        return pids[sender]

    def changed(kind, detail1, detail2, value, *rest, sender=None, path=None):
        now = time.time_ns()
        if kind != "accessible-name":
            return
        # Qt sends the object, not its new name: the name is asked for.
        try:
            props = dbus.Interface(bus.get_object(sender, path), "org.freedesktop.DBus.Properties")
            text = str(props.Get("org.a11y.atspi.Accessible", "Name"))
        except dbus.DBusException:
            return
        if pattern.search(text):
            print(f"{now}\t{pid_of(sender)}\t{text}", flush=True)

    bus.add_signal_receiver(changed, signal_name="PropertyChange",
                            dbus_interface="org.a11y.atspi.Event.Object", sender_keyword="sender",
                            path_keyword="path")
    registry = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry")
    registry.RegisterEvent("object:property-change:accessible-name", dbus.Array([], signature="s"), "",
                           dbus_interface="org.a11y.atspi.Registry")
    print("listening", flush=True)
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()


if __name__ == "__main__":
    main()
