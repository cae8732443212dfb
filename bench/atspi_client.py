#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A screen reader following a window's progress over AT-SPI, for soak_bench --atspi: it listens
# to the value and name changes the window sends, and every 0.25 s asks the window's progress
# bar for its name and value. It prints one line per 100 questions with the slowest answer.
#
# Usage: atspi_client.py PID   (the process whose window is watched)
# Needs a session bus with the accessibility bus (dbus-run-session; at-spi2-core) and
# python3-dbus, python3-gi.

import sys
import time

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

ROLE_PROGRESS_BAR = 42
ACCESSIBLE = "org.a11y.atspi.Accessible"


def main():
    pid = int(sys.argv[1])
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
    bus = dbus.bus.BusConnection(address)
    registry = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry")
    for event in ("object:property-change:accessible-value", "object:property-change:accessible-name",
                  "object:state-changed", "object:children-changed", "object:text-changed"):
        registry.RegisterEvent(event, dbus.Array([], signature="s"), "", dbus_interface="org.a11y.atspi.Registry")
    events = [0]
    bus.add_signal_receiver(lambda *a, **k: events.__setitem__(0, events[0] + 1),
                            dbus_interface="org.a11y.atspi.Event.Object", path_keyword="path")

    def find_app():
        root = bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        for name, path in root.GetChildren(dbus_interface=ACCESSIBLE):
            dbus_pid = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus").GetConnectionUnixProcessID(
                name, dbus_interface="org.freedesktop.DBus")
            if dbus_pid == pid:
                return name, path
        return None

    def find_progress(name, path, depth=0):
        obj = bus.get_object(name, path)
        if obj.GetRole(dbus_interface=ACCESSIBLE) == ROLE_PROGRESS_BAR:
            return path
        if depth > 4:
            return None
        for child_name, child_path in obj.GetChildren(dbus_interface=ACCESSIBLE):
            found = find_progress(child_name, child_path, depth + 1)
            if found:
                return found
        return None

    target = None
    while target is None:
        app = find_app()
        if app:
            progress = find_progress(*app)
            if progress:
                target = (app[0], progress)
        if target is None:
            time.sleep(0.5)
    bar = bus.get_object(*target)
    print("client: watching %s %s" % target, flush=True)
    asked = [0, 0.0]

    def ask():
        started = time.monotonic()
        try:
            bar.Get("org.a11y.atspi.Value", "CurrentValue", dbus_interface="org.freedesktop.DBus.Properties")
            bar.Get(ACCESSIBLE, "Name", dbus_interface="org.freedesktop.DBus.Properties")
        except dbus.DBusException as e:
            print("client: %s" % e, flush=True)
            loop.quit()
            return False
        asked[0] += 1
        asked[1] = max(asked[1], time.monotonic() - started)
        if asked[0] % 100 == 0:
            print("client: %d questions, slowest answer %.3f s, %d events" % (asked[0], asked[1], events[0]),
                  flush=True)
            asked[1] = 0.0
        return True

    loop = GLib.MainLoop()
    GLib.timeout_add(250, ask)
    loop.run()


main()
