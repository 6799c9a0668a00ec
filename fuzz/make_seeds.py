#!/usr/bin/env python3
"""Writes the harnesses' seed corpora under fuzz/corpus/<harness>/ from the byte layouts the unit
tests spell out (tests/rpc/PduCodecTest.cpp, tests/contract/NodeAgentRefusalTest.cpp,
tests/record/ResultRecordReaderTest.cpp, tests/store/DocumentFileTest.cpp,
tests/coordination/RecordsTest.cpp) and the default lab's files. Run it again after a layout
changes; the files it writes are kept in the tree."""
import pathlib
import shutil
import struct
import uuid

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent
CORPUS = HERE / "corpus"


def hexbytes(text):
    return bytes.fromhex(text.replace(" ", "").replace("\n", ""))


def write(harness, name, data):
    folder = CORPUS / harness
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data)


# --- PDUs -------------------------------------------------------------------------------------
BIND = hexbytes("05 00 0b 03 10 00 00 00 48 00 00 00 01 00 00 00"
                "d0 16 d0 16 00 00 00 00"
                "01 00 00 00"
                "00 00 01 00"
                "ae bd 34 df 57 f1 d0 11 95 da 00 80 5f e6 d0 53 01 00 00 00"
                "04 5d 88 8a eb 1c c9 11 9f e8 08 00 2b 10 48 60 02 00 00 00")
BIND_ACK = hexbytes("05 00 0c 03 10 00 00 00 3c 00 00 00 01 00 00 00"
                    "d0 16 d0 16 45 23 01 00"
                    "05 00 31 30 32 35 00 00"
                    "01 00 00 00"
                    "00 00 00 00 04 5d 88 8a eb 1c c9 11 9f e8 08 00 2b 10 48 60 02 00 00 00")
NDR = hexbytes("04 5d 88 8a eb 1c c9 11 9f e8 08 00 2b 10 48 60 02 00 00 00")

# Procedure 8 with a 3-character command and output buffers of 4, and its reply.
RUN_COMMAND_REQUEST = bytes([3, 0, 0, 0, ord("p"), 0, ord("i"), 0, 0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0])
RUN_COMMAND_REPLY = bytes([4, 0, 0, 0, ord("o"), 0, ord("k"), 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0])
# Procedure 9 with a one-character other node and a record of 3.
TEST_STORAGE_REQUEST = bytes([0, 0, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, ord("B"), 0, 0, 0,
                              0, 0, 0, 0, 3, 0, 0, 0])
# Callback 0 posting 3 bytes; callback 1's reply with a capacity of 2.
RELAY_POST_REQUEST = bytes([2, 0, 0, 0, 0, 0, 4, 0, 3, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0, 3, 0, 0, 0])
RELAY_FETCH_REPLY = bytes([2, 0, 0, 0, 1, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0])


def header(ptype, flags, length, call_id, auth_length=0):
    return struct.pack("<BBBB4sHHI", 5, 0, ptype, flags, b"\x10\0\0\0", length, auth_length, call_id)


def request(call_id, opnum, stub, flags=3, context=0, alloc_hint=None):
    body = struct.pack("<IHH", len(stub) if alloc_hint is None else alloc_hint, context, opnum) + stub
    return header(0, flags, 16 + len(body), call_id) + body


def response(call_id, stub, flags=3):
    body = struct.pack("<IHBB", len(stub), 0, 0, 0) + stub
    return header(2, flags, 16 + len(body), call_id) + body


def fault(call_id, status):
    body = struct.pack("<IHBBII", 0, 0, 0, 0, status, 0)
    return header(3, 3, 16 + len(body), call_id) + body


def bind(call_id, abstract_uuid, version=1, ptype=11):
    context = struct.pack("<HBB", 0, 1, 0) + uuid.UUID(abstract_uuid).bytes_le + struct.pack("<HH", version, 0) + NDR
    body = struct.pack("<HHI", 5840, 5840, 0) + struct.pack("<BBH", 1, 0, 0) + context
    return header(ptype, 3, 16 + len(body), call_id) + body


def pdu_seeds():
    write("pdu", "bind", BIND)
    write("pdu", "bind_ack", BIND_ACK)
    write("pdu", "bind_nak", header(13, 3, 26, 1) + struct.pack("<HBBB", 4, 1, 5, 0) + b"\0")
    write("pdu", "request_run_command", request(2, 8, RUN_COMMAND_REQUEST))
    write("pdu", "response_run_command", response(2, RUN_COMMAND_REPLY))
    write("pdu", "fault", fault(2, 0x1C010003))
    # A call in two fragments: the first carries 8 bytes of stub and the whole body's alloc hint.
    stub = TEST_STORAGE_REQUEST
    write("pdu", "request_in_two_fragments",
          request(3, 9, stub[:8], flags=1, alloc_hint=len(stub)) + request(3, 9, stub[8:], flags=2))
    write("pdu", "bind_then_request", BIND + request(2, 8, RUN_COMMAND_REQUEST))


# --- The server's connection -------------------------------------------------------------------
FUZZ_INTERFACE = "12345678-1234-5678-9abc-def012345678"


def server_connection_seeds():
    bound = b"\0" + bind(1, FUZZ_INTERFACE)
    write("server_connection", "echo", bound + request(2, 0, RUN_COMMAND_REQUEST))
    write("server_connection", "callback", bound + request(2, 1, b"abcd") + response(2, b"wxyz"))
    write("server_connection", "fault_and_throw", bound + request(2, 2, b"\x05\0\0\0") + request(3, 3, b""))
    write("server_connection", "two_fragments_authenticated_caller",
          b"\x01" + bind(1, FUZZ_INTERFACE) + request(2, 0, b"12345678", flags=1, alloc_hint=16) +
          request(2, 0, b"abcdefgh", flags=2))
    write("server_connection", "alter_context_unknown_interface",
          bound + bind(2, "df34bdae-f157-11d0-95da-00805fe6d053", ptype=14) + request(3, 0, b"", context=0))
    write("server_connection", "orphaned", bound + request(2, 0, b"1234", flags=1) + header(19, 3, 16, 2))


# --- NodeAgent -----------------------------------------------------------------------------------
def nodeagent_seeds():
    write("nodeagent", "dispatch_ping", bytes([0, 0]))
    write("nodeagent", "dispatch_run_command", bytes([0, 8]) + RUN_COMMAND_REQUEST)
    write("nodeagent", "dispatch_test_storage", bytes([0, 9]) + TEST_STORAGE_REQUEST)
    write("nodeagent", "callback_relay_post", bytes([1, 0]) + RELAY_POST_REQUEST)
    write("nodeagent", "serve_run_command", bytes([2, 8]) + RUN_COMMAND_REQUEST)
    write("nodeagent", "serve_relay_post", bytes([2, 14]) + RELAY_POST_REQUEST)
    # Mode 3: one byte per size parameter, then the reply (RunCommand: 3 and 4; RelayFetch: 2).
    write("nodeagent", "reply_run_command", bytes([3, 8, 3, 4]) + RUN_COMMAND_REPLY)
    write("nodeagent", "reply_relay_fetch", bytes([3, 15, 2]) + RELAY_FETCH_REPLY)


# --- ResultRecord --------------------------------------------------------------------------------
def record(key, text):
    return bytes([len(key)]) + key.encode("utf-16-le") + text.encode("utf-16-le")


def result_record_seeds():
    write("result_record", "key_inside_longer_token", record("TADRV|", "TTD|Detect: X||TTADRV|Check driver."))
    write("result_record", "cr_separated_lines", record("TTP|", "abc\r\nTTP|"))
    write("result_record", "count", record("NDRV|", "TTD|x|NDRV| 12|MSP| slot 3"))
    write("result_record", "long_value", record("MSP|", "|MSP| " + "v" * 120 + "|TTP|"))


# --- Lab files -----------------------------------------------------------------------------------
def lab_seeds():
    labs = ROOT / "labs"
    (CORPUS / "lab_network").mkdir(parents=True, exist_ok=True)
    (CORPUS / "machine_profile").mkdir(parents=True, exist_ok=True)
    shutil.copyfile(labs / "default" / "network.toml", CORPUS / "lab_network" / "default")
    for computer in ("NODE1", "NODE2", "ADMINWS"):
        shutil.copyfile(labs / "default" / computer / "machine.toml", CORPUS / "machine_profile" / computer)


# --- ntnode's families ---------------------------------------------------------------------------
# A null session's proof: an empty account (a string of just its NUL), challenge 0, a zero digest.
NULL_PROOF = struct.pack("<IIIH", 1, 0, 1, 0) + b"\0\0" + struct.pack("<II", 0, 0) + struct.pack("<I", 32) + bytes(32)


def node_families_seeds():
    # Each interface (in the order ntnode adds them) and each procedure, as an anonymous caller
    # with only the proof, and as the signed-in caller with no further fields.
    for family in range(9):
        for opnum in range(6):
            write("node_families", f"anonymous_{family}_{opnum}", bytes([family, opnum, 0]) + NULL_PROOF)
            write("node_families", f"signed_in_{family}_{opnum}", bytes([family, opnum, 1]))


# --- The document file ---------------------------------------------------------------------------
def document_seeds():
    data = bytearray()
    data += struct.pack("<I", 0)
    data += struct.pack("<II", 3, 0) + struct.pack("<II", 0, 0) + struct.pack("<II", 2, 0)
    data += bytes(8 * 4)
    data += struct.pack("<I", 1)
    data += bytes([0xFF, 0xFE, 0xFF, 4]) + "PASS".encode("utf-16-le")
    data += bytes([0xFF, 0xFE, 0xFF, 0xFE]) + ("a" * 254).encode("utf-16-le")
    data += bytes([0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00]) + ("b" * 255).encode("utf-16-le")
    data += bytes([0xFF, 0xFE, 0xFF, 4]) + "PASS".encode("utf-16-le")
    data += bytes([0xFF, 0xFE, 0xFF, 0])
    data += bytes([0xFF, 0xFE, 0xFF, 4]) + "FAIL".encode("utf-16-le")
    data += bytes([0xFF, 0xFE, 0xFF, 1]) + "x".encode("utf-16-le")
    write("document_file", "one_node_report", bytes(data))


# --- The agents' records ---------------------------------------------------------------------------
def coordination_seeds():
    drive = bytes([ord("E"), 0, 0, 0, 0x44, 0x33, 0x22, 0x11]) + "NTFS".encode("utf-16-le") + bytes(8)
    drive += bytes([8, 7, 6, 5, 4, 3, 2, 1, 0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11])
    drive += bytes([0x24, 0x23, 0x22, 0x21, 0x34, 0x33, 0x32, 0x31, 0x07, 0x41, 0x42, 0x43, 0, 0, 0, 0])
    assert len(drive) == 56
    write("coordination_records", "drives", b"\0" + drive + drive)
    text = "\\\\.\\E:".encode("utf-16-le")
    command = text + bytes(4100 - len(text)) + struct.pack("<IB3xI", 4, 1, 0xA1B2C3D4)
    assert len(command) == 4112
    write("coordination_records", "reserve_command", b"\x01" + command)


if __name__ == "__main__":
    shutil.rmtree(CORPUS, ignore_errors=True)
    pdu_seeds()
    server_connection_seeds()
    nodeagent_seeds()
    result_record_seeds()
    lab_seeds()
    node_families_seeds()
    document_seeds()
    coordination_seeds()
