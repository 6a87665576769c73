#!/usr/bin/env python3
"""Writes the fuzzer's seed corpus: valid and broken host blobs, slot texts and
parameter XML. The first byte of each seed picks the fuzzer's path (0 host blob,
1 slot base-64 text, 2 parameter XML, 3 host XML text)."""
import os
import struct

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64(data: bytes) -> str:
    value = int.from_bytes(data, "little")
    chars = (len(data) * 8 + 5) // 6
    return f"{len(data)}." + "".join(ALPHABET[(value >> (6 * i)) & 63] for i in range(chars))


def framed(xml: str) -> bytes:
    body = xml.encode()
    return struct.pack("<II", 0x21324356, len(body)) + body + b"\0"


def params(values):
    return "".join(f'<PARAM id="{k}" value="{v}"/>' for k, v in values)


def slot(values, sentinel=True, tag="PARAM"):
    root = ' filterOffSentinelsVersion="1"' if sentinel else ""
    body = params(values).replace("<PARAM", "<" + tag)
    return f"<TALVEParamsV1{root}>{body}</TALVEParamsV1>"


BASELINE = ",".join(["0.5000000"] * 13)
FULL = [("channelMode", "0.0"), ("filterButton", "0.0"), ("globalMix", "100.0"), ("hpfHz", "0.0"),
        ("inputGain", "0.0"), ("limiterButton", "0.0"), ("lpfHz", "20001.0"), ("msDelayForPhase", "0.0"),
        ("outputGain", "0.0"), ("talveDrive", "5.0"), ("talveLevel", "0.0"), ("talveSwitch", "0.0"),
        ("wetPolarity", "0.0")]


def host(attrs, a, b, extra=""):
    return (f'<TALVEStateV1 {attrs}>{extra}<STATE_A>{a}</STATE_A><STATE_B>{b}</STATE_B></TALVEStateV1>')


good_a = juce_base64(framed(slot(FULL)))
good_b = juce_base64(framed(slot([("globalMix", "40"), ("hpfHz", "10")], sentinel=False)))
current = ('isStateA="1" uiShortcutsEnabled="1" globalBypassOn="0" slotPresetA="Factory/Default" '
           'slotPresetB="User/B" slotDirtyA="0" slotDirtyB="1" slotHasBaselineA="1" slotHasBaselineB="1" '
           f'slotBaselineA01="{BASELINE}" slotBaselineB01="{BASELINE}" pluginVersion="1.5.4"')
meta = (f'<PRESET_META><SLOT_A presetPath="User/Old" dirtyMask="3" baseline="{BASELINE}"/>'
        '<SLOT_B presetPath="User/OldB"/></PRESET_META>')

seeds = {
    "host-current": b"\0" + framed(host(current, good_a, good_b)),
    "host-older-meta": b"\0" + framed(host('isStateA="0"', good_a, good_b, meta)),
    "host-one-slot": b"\0" + framed(host('isStateA="0"', good_a, "12.broken")),
    "host-negative-count": b"\0" + framed(host("", "-1.A", "2000000000.A")),
    "host-truncated": b"\0" + framed(host(current, good_a, good_b))[:120],
    "host-text-lowercase-param": b"\3" + host("", juce_base64(framed(slot([("globalMix", "30")], tag="param"))), "").encode(),
    "host-text-deep": b"\3" + ("<TALVEStateV1>" + "<a>" * 200 + "</a>" * 200 + "</TALVEStateV1>").encode(),
    "slot-text-good": b"\1" + good_a.encode(),
    "slot-text-bad-count": b"\1" + b"99999999.AAAA",
    "xml-good": b"\2" + slot(FULL).encode(),
    "xml-duplicate": b"\2" + slot([("globalMix", "1"), ("globalMix", "2")]).encode(),
    "xml-entities": b"\2" + b'<TALVEParamsV1><PARAM id="globalMix" value="&#53;0"/><!-- c --></TALVEParamsV1>',
    "xml-dtd": b"\2" + b'<!DOCTYPE x [<!ENTITY e "&e;">]><TALVEParamsV1>&e;</TALVEParamsV1>',
    # JUCE's parser spins for ever on text after a processing instruction inside an element.
    "xml-instruction-in-root": b"\2" + b'<TALVEParamsV1><?x?>a</TALVEParamsV1>',
    "host-instruction-in-root": b"\0" + framed(host(current, good_a, good_b, "<?x?> a")),
    "slot-text-instruction-in-root": b"\1" + juce_base64(
        framed('<TALVEParamsV1 filterOffSentinelsVersion="1"><?x?>a</TALVEParamsV1>')).encode(),
    # Exponents that overflow JUCE's int exponent counter: they once read as 1, 0.5 and 10.
    "xml-exponent-overflow": b"\2" + slot([("talveDrive", "1e4294967296"), ("globalMix", "5e4294967295"),
                                            ("inputGain", "1e-4294967295")]).encode(),
    "host-baseline-exponent-overflow": b"\0" + framed(host(current.replace(BASELINE, "1e-4294967295," * 12 + "0.5", 1),
                                                            juce_base64(framed(slot([("talveDrive", "5e4294967295")]))), good_b)),
    # Every new attribute name is pooled with a sorted insert: many of them are quadratic.
    "xml-many-attributes": b"\2" + ("<TALVEParamsV1 " + " ".join(f'a{i}="1"' for i in range(600)) + "/>").encode(),
}

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
