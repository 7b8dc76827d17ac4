#!/usr/bin/python3
# What a running program's windows show, read from outside the process over
# the accessibility bus (AT-SPI) of the session bus in DBUS_SESSION_BUS_ADDRESS:
# one line per widget that is showing,
#   WINDOW-TITLE <TAB> ROLE <TAB> NAME <TAB> TEXT <TAB> X Y WIDTH HEIGHT
# where NAME is the widget's accessible name (a label's text, a button's
# caption), TEXT the contents of a text box and the last its place on the
# screen. Only the application whose
# process id is given is read. Qt makes its tree available when started with
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.
#   widgets.py PID
import sys

import dbus

SHOWING = 25  # ATSPI_STATE_SHOWING
ACCESSIBLE = "org.a11y.atspi.Accessible"


def a11y_bus():
    session = dbus.SessionBus()
    bus = session.get_object("org.a11y.Bus", "/org/a11y/bus")
    address = dbus.Interface(bus, "org.a11y.Bus").GetAddress()
    return dbus.bus.BusConnection(str(address))


def showing(obj):
    states = obj.GetState(dbus_interface=ACCESSIBLE)
    word = SHOWING // 32
    return len(states) > word and states[word] & (1 << (SHOWING % 32))


def text_of(obj):
    try:
        return str(obj.GetText(0, -1, dbus_interface="org.a11y.atspi.Text"))
    except dbus.DBusException:
        return ""


def extents(obj):
    try:
        box = obj.GetExtents(dbus.UInt32(0), dbus_interface="org.a11y.atspi.Component")
        return " ".join(str(int(v)) for v in box)
    except dbus.DBusException:
        return ""


def walk(bus, name, path, window, depth, out):
    if depth > 40:
        return
    obj = bus.get_object(name, path)
    props = dbus.Interface(obj, "org.freedesktop.DBus.Properties")
    label = str(props.Get(ACCESSIBLE, "Name"))
    role = str(obj.GetRoleName(dbus_interface=ACCESSIBLE))
    if depth == 1:
        window = label
    if depth > 0 and not showing(obj):
        return
    if depth > 1:
        clean = lambda s: s.replace("\t", " ").replace("\n", "\\n")
        out.append("\t".join([window, role, clean(label), clean(text_of(obj)), extents(obj)]))
    for child_name, child_path in obj.GetChildren(dbus_interface=ACCESSIBLE):
        walk(bus, str(child_name), str(child_path), window, depth + 1, out)


def main():
    pid = int(sys.argv[1])
    bus = a11y_bus()
    driver = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
    root = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    out = []
    for name, path in root.GetChildren(dbus_interface=ACCESSIBLE):
        owner_pid = driver.GetConnectionUnixProcessID(name, dbus_interface="org.freedesktop.DBus")
        if owner_pid == pid:
            walk(bus, str(name), str(path), "", 0, out)
    print("\n".join(out))


if __name__ == "__main__":
    main()
