#!/usr/bin/python3
# BACnet/IP devices that answer with datagrams built here, in chosen right and wrong ways, for the tests of the
# daemon's BACnet client. They live in the test's own network namespace: each device on a loopback address of its
# own and port 47808 (shared with the controller's socket on 127.0.0.1), all of them hearing the broadcasts to
# 127.255.255.255 on that port through one socket.
#
# Usage: scripted-devices.py <command pipe>. Once it hears broadcasts it prints "listening 47808".
# Commands, one a line written into the named pipe (each answered with "ok <command>" once done):
#   device <name> <instance> <address> <mode> [<value>]
#       Starts a device (or replaces the one of that name, which forgets its COV subscribers): Object
#       Device,<instance> and Analog Value 1, whose Present_Value is <value> (a REAL, 0 when not given). It answers
#       Who-Is (whose limits take in its instance) with an I-Am to the asker. <mode> says how it answers a
#       ReadProperty or ReadPropertyMultiple of Analog Value 1:
#         normal          as it should
#         silent          never (but it still answers Who-Is); nor any other confirmed request
#         mute            answers nothing at all, not even Who-Is
#         wrong-object    an acknowledgement naming Analog Value 99
#         wrong-property  an acknowledgement naming property 77 (object-name)
#         text            a CharacterString in place of the REAL
#         two-reals       two REALs
#         empty           no value at all
#         slow            as it should, each answer (to every confirmed request) one second late
#       A WriteProperty of its Present_Value sets the value and is acknowledged (unless silent or mute); a
#       SubscribeCOV, and a SubscribeCOVProperty unless refused, is acknowledged and remembered.
#   refuse-property <name> the device rejects SubscribeCOVProperty as a service it does not offer
#   mode <name> <mode>     changes how the device answers
#   value <name> <value>   sets its Present_Value
#   flags <name> <octet>   sets its Status_Flags (four bits, in-alarm the most significant of the octet; 0x40 is
#                          fault), read and notified with the value
#   iam <name>             the device broadcasts an I-Am
#   stop <name>            the device goes away (its socket closes)
#   notify <name>          the device sends each COV subscriber an unconfirmed notification with its value
#   flood <address> <first instance> <count>
#       A station at <address> that answers every Who-Is it hears with <count> I-Ams of the instances from
#       <first instance> on, as a network full of devices nobody asked for.
# What the devices are asked is printed, one event a line:
#   whois <name>                        a Who-Is that the device answered
#   read <name> <object type> <instance> <property>
#   write <name> <priority or -> <value>
#   subscribe <name> <process id> <lifetime or ->
#   subscribe-property <name> <process id> <lifetime or -> <property> <increment or ->
import heapq
import itertools
import os
import select
import socket
import struct
import sys
import time

PORT = 47808
BROADCAST = '127.255.255.255'
OBJECT_ANALOG_VALUE = 2
OBJECT_DEVICE = 8
PROP_OBJECT_NAME = 77
PROP_PRESENT_VALUE = 85
PROP_STATUS_FLAGS = 111
VENDOR = 999
SLOW_SECONDS = 1.0

# Answers of slow devices waiting for their time: (when, sequence, socket, datagram, destination).
late = []
late_order = itertools.count()


def out(line):
    sys.stdout.write(line + '\n')
    sys.stdout.flush()


# Encoding

def unsigned_octets(value):
    octets = b''
    while True:
        octets = bytes([value & 0xFF]) + octets
        value >>= 8
        if value == 0:
            return octets


def tag(number, context, length):
    if length < 5:
        return bytes([(number << 4) | (0x08 if context else 0) | length])
    return bytes([(number << 4) | (0x08 if context else 0) | 5, length])


def app_unsigned(value):
    octets = unsigned_octets(value)
    return tag(2, False, len(octets)) + octets


def ctx_unsigned(number, value):
    octets = unsigned_octets(value)
    return tag(number, True, len(octets)) + octets


def object_id(kind, instance):
    return struct.pack('>I', (kind << 22) | instance)


def app_object(kind, instance):
    return tag(12, False, 4) + object_id(kind, instance)


def ctx_object(number, kind, instance):
    return tag(number, True, 4) + object_id(kind, instance)


def app_real(value):
    return tag(4, False, 4) + struct.pack('>f', value)


def app_text(text):
    octets = b'\x00' + text.encode()
    return tag(7, False, len(octets)) + octets


def opening(number):
    return bytes([(number << 4) | 0x0E])


def closing(number):
    return bytes([(number << 4) | 0x0F])


def frame(apdu, broadcast=False, expecting_reply=False):
    npdu = bytes([0x01, 0x04 if expecting_reply else 0x00])
    length = 4 + len(npdu) + len(apdu)
    return bytes([0x81, 0x0B if broadcast else 0x0A]) + struct.pack('>H', length) + npdu + apdu


def i_am(instance):
    return bytes([0x10, 0x00]) + app_object(OBJECT_DEVICE, instance) + app_unsigned(1476) + bytes([0x91, 0x03]) \
        + app_unsigned(VENDOR)


# Decoding: the tags of a service request, as (number, context, value octets) with openings and closings marked.

def tags(octets):
    found = []
    at = 0
    while at < len(octets):
        first = octets[at]
        number = first >> 4
        context = bool(first & 0x08)
        length = first & 0x07
        at += 1
        if number == 15:
            number = octets[at]
            at += 1
        if context and length == 6:
            found.append((number, 'open', b''))
            continue
        if context and length == 7:
            found.append((number, 'close', b''))
            continue
        if length == 5:
            length = octets[at]
            at += 1
            if length == 254:
                length = struct.unpack('>H', octets[at:at + 2])[0]
                at += 2
        if not context and number == 1:  # a BOOLEAN's value is its length
            found.append((number, False, bytes([length])))
            continue
        found.append((number, context, octets[at:at + length]))
        at += length
    return found


def as_unsigned(octets):
    value = 0
    for octet in octets:
        value = (value << 8) | octet
    return value


def as_object(octets):
    packed = as_unsigned(octets)
    return packed >> 22, packed & 0x3FFFFF


class Device:
    def __init__(self, name, instance, address, mode, value):
        self.name = name
        self.instance = instance
        self.address = address
        self.mode = mode
        self.value = value
        self.flags = 0
        self.property_subscriptions = True
        self.subscribers = []  # (address, process id)
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        self.socket.bind((address, PORT))

    def close(self):
        self.socket.close()

    def send(self, data, to):
        self.socket.sendto(data, to)

    def announce(self, to=None):
        self.send(frame(i_am(self.instance), broadcast=to is None), to or (BROADCAST, PORT))

    def who_is(self, parameters, sender):
        if self.mode == 'mute':
            return
        limits = [as_unsigned(value) for number, context, value in tags(parameters) if context is True]
        if len(limits) == 2 and not limits[0] <= self.instance <= limits[1]:
            return
        out('whois %s' % self.name)
        self.announce(sender)

    def value_tags(self):
        if self.mode == 'text':
            return app_text('warm')
        if self.mode == 'two-reals':
            return app_real(self.value) + app_real(self.value + 1)
        if self.mode == 'empty':
            return b''
        return app_real(self.value)

    def named(self, kind, instance, prop):
        if self.mode == 'wrong-object':
            return OBJECT_ANALOG_VALUE, 99, prop
        if self.mode == 'wrong-property':
            return kind, instance, PROP_OBJECT_NAME
        return kind, instance, prop

    def value_of(self, kind, instance, prop):
        if kind == OBJECT_DEVICE and prop == PROP_OBJECT_NAME:
            return app_text('Scripted %s' % self.name)
        if kind == OBJECT_ANALOG_VALUE and instance == 1 and prop == PROP_PRESENT_VALUE:
            return self.value_tags()
        if kind == OBJECT_ANALOG_VALUE and instance == 1 and prop == PROP_OBJECT_NAME:
            return app_text('Setpoint')
        if kind == OBJECT_ANALOG_VALUE and instance == 1 and prop == PROP_STATUS_FLAGS:
            return self.status_flags()
        return None

    def status_flags(self):
        return bytes([0x82, 0x04, self.flags])

    def error(self, invoke, service, error_class, error_code):
        return bytes([0x50, invoke, service]) + bytes([0x91, error_class, 0x91, error_code])

    def reply(self, data, to):
        if self.mode == 'slow':
            heapq.heappush(late, (time.monotonic() + SLOW_SECONDS, next(late_order), self.socket, data, to))
        elif self.mode != 'silent':
            self.send(data, to)

    def confirmed(self, apdu, sender):
        # A silent device prints what it is asked and answers nothing.
        if self.mode == 'mute' or len(apdu) < 4:
            return
        invoke = apdu[2]
        service = apdu[3]
        found = tags(apdu[4:])
        if service == 12:  # ReadProperty
            kind, instance = as_object(found[0][2])
            prop = as_unsigned(found[1][2])
            out('read %s %d %d %d' % (self.name, kind, instance, prop))
            value = self.value_of(kind, instance, prop)
            if value is None:
                self.reply(frame(self.error(invoke, service, 1, 31)), sender)  # object, unknown-object
                return
            kind, instance, prop = self.named(kind, instance, prop)
            ack = bytes([0x30, invoke, service]) + ctx_object(0, kind, instance) + ctx_unsigned(1, prop) \
                + opening(3) + value + closing(3)
            self.reply(frame(ack), sender)
        elif service == 14:  # ReadPropertyMultiple
            results = b''
            position = 0
            while position < len(found):
                kind, instance = as_object(found[position][2])
                position += 2  # the object and the opening of its list
                props = []
                while found[position][1] != 'close':
                    if found[position][0] == 0:
                        props.append(as_unsigned(found[position][2]))
                    position += 1
                position += 1
                out('read %s %d %d %s' % (self.name, kind, instance, ','.join(str(p) for p in props)))
                named_kind, named_instance, _ = self.named(kind, instance, 0)
                results += ctx_object(0, named_kind, named_instance) + opening(1)
                for prop in props:
                    value = self.value_of(kind, instance, prop)
                    results += ctx_unsigned(2, prop)
                    if value is None:
                        results += opening(5) + bytes([0x91, 1, 0x91, 32]) + closing(5)
                    else:
                        results += opening(4) + value + closing(4)
                results += closing(1)
            self.reply(frame(bytes([0x30, invoke, service]) + results), sender)
        elif service == 15:  # WriteProperty
            priority = '-'
            written = None
            for number, context, value in found:
                if number == 4 and context is False and len(value) == 4:
                    written = struct.unpack('>f', value)[0]
                if number == 4 and context is True:
                    priority = str(as_unsigned(value))
            if written is not None:
                self.value = written
            out('write %s %s %s' % (self.name, priority, '-' if written is None else repr(written)))
            self.reply(frame(bytes([0x20, invoke, service])), sender)
        elif service == 5:  # SubscribeCOV
            process = as_unsigned(found[0][2])
            lifetime = '-'
            for number, context, value in found:
                if number == 3 and context is True:
                    lifetime = str(as_unsigned(value))
            out('subscribe %s %d %s' % (self.name, process, lifetime))
            self.subscribers = [(a, p) for a, p in self.subscribers if not (a == sender and p == process)]
            self.subscribers.append((sender, process))
            self.reply(frame(bytes([0x20, invoke, service])), sender)
        elif service == 28 and self.property_subscriptions:  # SubscribeCOVProperty
            process = as_unsigned(found[0][2])
            lifetime = '-'
            increment = '-'
            prop = None
            inside = False
            for number, context, value in found:
                if context == 'open' or context == 'close':
                    inside = context == 'open'
                elif inside and number == 0 and prop is None:
                    prop = as_unsigned(value)
                elif not inside and number == 3 and context is True:
                    lifetime = str(as_unsigned(value))
                elif not inside and number == 5 and context is True and len(value) == 4:
                    increment = repr(struct.unpack('>f', value)[0])
            out('subscribe-property %s %d %s %s %s' % (self.name, process, lifetime, prop, increment))
            self.subscribers = [(a, p) for a, p in self.subscribers if not (a == sender and p == process)]
            self.subscribers.append((sender, process))
            self.reply(frame(bytes([0x20, invoke, service])), sender)
        else:
            self.reply(frame(bytes([0x60, invoke, 8])), sender)  # reject: unrecognized-service

    def notify(self):
        for subscriber, process in self.subscribers:
            values = ctx_unsigned(0, PROP_PRESENT_VALUE) + opening(2) + app_real(self.value) + closing(2) \
                + ctx_unsigned(0, PROP_STATUS_FLAGS) + opening(2) + self.status_flags() + closing(2)
            apdu = bytes([0x10, 0x02]) + ctx_unsigned(0, process) + ctx_object(1, OBJECT_DEVICE, self.instance) \
                + ctx_object(2, OBJECT_ANALOG_VALUE, 1) + ctx_unsigned(3, 60) + opening(4) + values + closing(4)
            self.send(frame(apdu), subscriber)


def apdu_of(data):
    if len(data) < 6 or data[0] != 0x81:
        return None
    npdu = data[4:]
    control = npdu[1]
    at = 2
    if control & 0x20:  # destination network, length and station
        at += 3 + npdu[at + 2]
    if control & 0x08:  # source network, length and station
        at += 3 + npdu[at + 2]
    if control & 0x20:  # hop count
        at += 1
    if control & 0x80:  # a network layer message
        return None
    return npdu[at:]


def main():
    devices = {}
    floods = []  # (socket, first, count)
    broadcasts = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    broadcasts.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    broadcasts.bind((BROADCAST, PORT))
    # Opened for writing too, so that the pipe never ends when the test closes its side.
    commands = os.open(sys.argv[1], os.O_RDWR)
    pending = b''
    out('listening %d' % PORT)
    while True:
        sockets = [commands, broadcasts] + [d.socket for d in devices.values()] + [f[0] for f in floods]
        while late and late[0][0] <= time.monotonic():
            _, _, late_socket, data, to = heapq.heappop(late)
            if late_socket.fileno() >= 0:
                late_socket.sendto(data, to)
        timeout = max(0.0, late[0][0] - time.monotonic()) if late else None
        readable, _, _ = select.select(sockets, [], [], timeout)
        for source in readable:
            if source is commands:
                pending += os.read(commands, 4096)
                while b'\n' in pending:
                    line, pending = pending.split(b'\n', 1)
                    text = line.decode()
                    command(text.split(), devices, floods)
                    out('ok ' + text.strip())
                continue
            data, sender = source.recvfrom(2048)
            apdu = apdu_of(data)
            if not apdu:
                continue
            if apdu[0] >> 4 == 1 and len(apdu) >= 2 and apdu[1] == 8:  # Who-Is
                for device in devices.values():
                    device.who_is(apdu[2:], sender)
                for flood_socket, first, count in floods:
                    for instance in range(first, first + count):
                        flood_socket.sendto(frame(i_am(instance)), sender)
                continue
            if apdu[0] >> 4 == 0 and source is not broadcasts:
                for device in devices.values():
                    if device.socket is source:
                        device.confirmed(apdu, sender)


def command(words, devices, floods):
    if not words:
        return
    verb = words[0]
    if verb == 'device':
        name, instance, address, mode = words[1], int(words[2]), words[3], words[4]
        value = float(words[5]) if len(words) > 5 else 0.0
        if name in devices:
            devices.pop(name).close()
        devices[name] = Device(name, instance, address, mode, value)
    elif verb == 'mode':
        devices[words[1]].mode = words[2]
    elif verb == 'value':
        devices[words[1]].value = float(words[2])
    elif verb == 'flags':
        devices[words[1]].flags = int(words[2], 0)
    elif verb == 'refuse-property':
        devices[words[1]].property_subscriptions = False
    elif verb == 'iam':
        devices[words[1]].announce()
    elif verb == 'stop':
        devices.pop(words[1]).close()
    elif verb == 'notify':
        devices[words[1]].notify()
    elif verb == 'flood':
        flood_socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        flood_socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        flood_socket.bind((words[1], PORT))
        floods.append((flood_socket, int(words[2]), int(words[3])))


if __name__ == '__main__':
    main()
