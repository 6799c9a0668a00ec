// The NodeAgent marshalling from both ends. The first byte chooses the surface:
//   0  the agent's dispatcher (procedure = second byte, 14 and 15 are out of range) over a
//      request body; 1 the console's callback dispatcher (callback = second byte mod 3);
//   2  the marshaller's serving side for any procedure or callback, with a routine that fills
//      every out buffer; its reply must decode on the calling side;
//   3  the calling side's reply decoding of any procedure or callback, with out buffers whose
//      sizes come from the next bytes.
// Requests may be refused with RPC_X_BAD_STUB_DATA and out-of-range numbers with
// RPC_S_PROCNUM_OUT_OF_RANGE; replies with RPC_X_BAD_STUB_DATA; nothing else.
#include "agent/contract/NodeAgentMarshal.h"
#include "agent/include/NodeAgentClient.h"
#include "agent/include/NodeAgentServer.h"
#include "fuzz/FuzzCheck.h"
#include "platform/win32/WinError.h"

#include <algorithm>
#include <vector>

namespace {

using nodeagent::Argument;
using nodeagent::Operation;
using nodeagent::ParamKind;
using rpc::Bytes;
using rpc::ByteView;

// Routines that answer at once and leave the zero-filled buffers as they are.
class QuietRoutines : public nodeagent::ServerRoutines {
public:
    // Each routine returns 0, the success status, and writes nothing, so every out array keeps
    // whatever the marshaller put in it before the call.
    RPC_STATUS Ping(handle_t) override { return 0; }
    RPC_STATUS CheckAccess(handle_t) override { return 0; }
    RPC_STATUS GetMachineModel(handle_t, LONG, WCHAR*, LONG) override { return 0; }
    RPC_STATUS GetOsVersion(handle_t, WCHAR*, LONG) override { return 0; }
    RPC_STATUS GetClusterInfo(handle_t, const WCHAR*, LONG*, LONG*, WCHAR*, LONG, WCHAR*, LONG) override {
        return 0;
    }
    RPC_STATUS GetNicSlots(handle_t, const WCHAR*, LONG*, WCHAR*, LONG, LONG*, WCHAR*, LONG) override {
        return 0;
    }
    RPC_STATUS CheckDomain(handle_t, const WCHAR*, WCHAR*, LONG, WCHAR*, LONG) override { return 0; }
    // The reported length is set to 0 so that it stays within any bound the caller gave, whatever
    // that bound is; RunCommand does the same.
    RPC_STATUS GetIpConfig(handle_t, const WCHAR*, WCHAR*, LONG, LONG* length) override {
        *length = 0;
        return 0;
    }
    RPC_STATUS RunCommand(handle_t, const WCHAR*, LONG, WCHAR*, LONG, LONG* length) override {
        *length = 0;
        return 0;
    }
    RPC_STATUS TestStorage(handle_t, const WCHAR*, LONG, WCHAR*, LONG) override { return 0; }
    RPC_STATUS GetControllerSlots(handle_t, LONG, LONG*, WCHAR*, LONG) override { return 0; }
    RPC_STATUS GetDriverRevision(handle_t, LONG, LONG, LONG*, WCHAR*, LONG) override { return 0; }
    RPC_STATUS TestSharedDrives(handle_t, const WCHAR*, WCHAR*, LONG, WCHAR*, LONG, WCHAR*, LONG) override {
        return 0;
    }
    RPC_STATUS DetectStorageBox(handle_t, LONG, LONG, WCHAR*, LONG) override { return 0; }
};

// The console side's callbacks answer the same way: RelayPost takes nothing, and RelayFetch
// reports that zero bytes were fetched.
class QuietCallbacks : public nodeagent::CallbackRoutines {
public:
    RPC_STATUS RelayPost(LONG, LONG, const BYTE*, LONG) override { return 0; }
    RPC_STATUS RelayFetch(LONG, LONG, BYTE*, LONG, LONG* size) override {
        *size = 0;
        return 0;
    }
};

// Maps one byte onto a single table holding the procedures followed by the callbacks. With P
// procedures, bytes 0 to P-1 pick a procedure, byte P picks the first callback, and the count
// wraps after that, so every operation can be reached.
const Operation& AnyOperation(std::uint8_t number) {
    constexpr std::uint32_t count = nodeagent::kProcedureCount + nodeagent::kCallbackCount;
    number %= count;
    return number < nodeagent::kProcedureCount ? nodeagent::kProcedures[number]
                                               : nodeagent::kCallbacks[number - nodeagent::kProcedureCount];
}

// Array bounds are counted in elements. Text elements are WCHAR-wide and every other array counts
// single bytes, so a buffer's byte size is bound times this value.
std::size_t ElementSize(ParamKind kind) {
    return kind == ParamKind::OutText || kind == ParamKind::InText ? sizeof(WCHAR) : 1;
}

// Only the status is checked; the reply is thrown away. Taking the byte mod 16 also reaches
// numbers past the last procedure, which exercises the out-of-range refusal.
void Dispatch(std::uint8_t number, ByteView body) {
    Bytes reply;
    QuietRoutines routines;
    RPC_STATUS status = nodeagent::DispatchProcedure(routines, number % 16, body, reply);
    fuzz::Require(status == RPC_S_OK || status == RPC_X_BAD_STUB_DATA || status == RPC_S_PROCNUM_OUT_OF_RANGE,
                  "DispatchProcedure", status);
}

// Mod 3 covers each callback number; an out-of-range refusal is still accepted in case the table
// is shorter.
void DispatchCallback(std::uint8_t number, ByteView body) {
    Bytes reply;
    QuietCallbacks routines;
    RPC_STATUS status = nodeagent::DispatchCallback(routines, number % 3, body, reply);
    fuzz::Require(status == RPC_S_OK || status == RPC_X_BAD_STUB_DATA || status == RPC_S_PROCNUM_OUT_OF_RANGE,
                  "DispatchCallback", status);
}

// A routine that fills every out array to its last element (no NUL left: the marshaller must
// add one) and every out integer with the largest value its bound allows.
void ServeAndDecode(const Operation& operation, ByteView body) {
    // Holds each argument's integer as it was after the routine ran, so the calling side can be
    // rebuilt with the bounds the request carried.
    std::vector<LONG> sizes;
    nodeagent::RoutineCall routine = [&](std::span<Argument> arguments) {
        for (std::size_t i = 0; i < operation.params.size(); ++i) {
            const nodeagent::Parameter& parameter = operation.params[i];
            // An array's bound is the integer of its size parameter. A parameter with no size
            // parameter gets 0, so an unbounded out integer is returned as 0.
            LONG size = parameter.sizeParam == nodeagent::kNoParam
                            ? 0
                            : arguments[static_cast<std::size_t>(parameter.sizeParam)].integer;
            if (parameter.kind == ParamKind::OutText) {
                std::fill_n(static_cast<WCHAR*>(arguments[i].output), size, u'x');
            } else if (parameter.kind == ParamKind::OutBytes) {
                std::fill_n(static_cast<BYTE*>(arguments[i].output), size, BYTE{0xAB});
            } else if (parameter.kind == ParamKind::OutInt || parameter.kind == ParamKind::InOutInt) {
                // An out integer is given its bound itself, the largest value allowed. For a
                // returned length whose array bound is 10, the routine answers 10.
                arguments[i].integer = size;
            }
        }
        // Cleared first so that, if the routine is called more than once, only the last call's
        // integers are kept.
        sizes.clear();
        for (const Argument& argument : arguments) {
            sizes.push_back(argument.integer);
        }
        // A distinctive status that the decoding side must pass back unchanged as the routine's
        // result.
        return RPC_STATUS{0x1234};
    };
    Bytes reply;
    RPC_STATUS status = nodeagent::ServeCall(operation, body, reply, routine);
    fuzz::Require(status == RPC_S_OK || status == RPC_X_BAD_STUB_DATA, "ServeCall", status);
    // Only a request the serving side accepted goes on to the round trip; a refused one has no
    // reply to decode.
    if (status != RPC_S_OK) {
        return;
    }
    // The calling side with the sizes the request carried must take the reply.
    std::vector<Argument> arguments(operation.params.size());
    std::vector<std::vector<std::uint8_t>> buffers(operation.params.size());
    for (std::size_t i = 0; i < operation.params.size(); ++i) {
        const nodeagent::Parameter& parameter = operation.params[i];
        // In-going integers, sizes included, are restored so that the calling side expects the
        // same bounds the serving side used.
        if (parameter.kind == ParamKind::Size || parameter.kind == ParamKind::Int ||
            parameter.kind == ParamKind::InOutInt) {
            arguments[i].integer = sizes[i];
        }
        if (parameter.kind == ParamKind::OutText || parameter.kind == ParamKind::OutBytes) {
            // Each out array is sized from its bound, plus 2 bytes of slack. An OutText with bound
            // 5 gets 5 × 2 + 2 = 12 bytes.
            LONG size = sizes[static_cast<std::size_t>(parameter.sizeParam)];
            buffers[i].resize(static_cast<std::size_t>(size) * ElementSize(parameter.kind) + 2);
            arguments[i].output = buffers[i].data();
        }
    }
    // The routine's status arrives here, separate from the status that DecodeReply itself returns.
    RPC_STATUS result = 0;
    fuzz::Require(nodeagent::DecodeReply(operation, reply, arguments, result) == RPC_S_OK,
                  "a reply the serving side wrote does not decode");
    fuzz::Require(result == 0x1234, "the routine's status did not travel", result);
}

// Out buffers sized by the input (0..63 elements each), then the reply body.
void DecodeReply(const Operation& operation, ByteView input) {
    std::vector<Argument> arguments(operation.params.size());
    std::vector<std::vector<std::uint8_t>> buffers(operation.params.size());
    for (std::size_t i = 0; i < operation.params.size(); ++i) {
        const nodeagent::Parameter& parameter = operation.params[i];
        // Each Size parameter takes one input byte, in parameter order, giving a bound of 0 to 63;
        // byte 69 gives 5. An empty input gives 1 instead, and nothing is consumed.
        if (parameter.kind == ParamKind::Size) {
            arguments[i].integer = input.empty() ? 1 : input[0] % 64;
            input = input.empty() ? input : input.subspan(1);
        }
    }
    for (std::size_t i = 0; i < operation.params.size(); ++i) {
        const nodeagent::Parameter& parameter = operation.params[i];
        // Only arrays that the reply fills get buffers. Input arrays are never decoded into.
        if (nodeagent::IsArray(parameter.kind) && !nodeagent::IsInput(parameter.kind)) {
            LONG size = arguments[static_cast<std::size_t>(parameter.sizeParam)].integer;
            // Guard elements after the buffer: the decoder may not write into them.
            buffers[i].assign(static_cast<std::size_t>(size) * ElementSize(parameter.kind) + 2, 0xEE);
            arguments[i].output = buffers[i].data();
        }
    }
    RPC_STATUS result = 0;
    // The reply is whatever input is left after the size bytes have been taken.
    RPC_STATUS status = nodeagent::DecodeReply(operation, input, arguments, result);
    fuzz::Require(status == RPC_S_OK || status == RPC_X_BAD_STUB_DATA, "DecodeReply", status);
    for (std::size_t i = 0; i < operation.params.size(); ++i) {
        const nodeagent::Parameter& parameter = operation.params[i];
        if (!nodeagent::IsArray(parameter.kind) || nodeagent::IsInput(parameter.kind)) {
            continue;
        }
        const std::vector<std::uint8_t>& buffer = buffers[i];
        // The last two bytes are the guard. They are checked even after a refusal, because a
        // decoder that gives up partway may already have written.
        fuzz::Require(buffer[buffer.size() - 1] == 0xEE && buffer[buffer.size() - 2] == 0xEE,
                      "the reply was written past its buffer");
        LONG size = arguments[static_cast<std::size_t>(parameter.sizeParam)].integer;
        // On success, an out text must hold its NUL within its bound. A bound of 0 leaves no room,
        // so it is not checked.
        if (status == RPC_S_OK && parameter.kind == ParamKind::OutText && size > 0) {
            const WCHAR* text = reinterpret_cast<const WCHAR*>(buffer.data());
            fuzz::Require(std::find(text, text + size, u'\0') != text + size, "an out text without a NUL");
        }
    }
    // The returned integers mean something only when the reply was taken.
    if (status != RPC_S_OK) {
        return;
    }
    for (std::size_t i = 0; i < operation.params.size(); ++i) {
        const nodeagent::Parameter& parameter = operation.params[i];
        // A returned length tied to an array must lie between 0 and that array's bound.
        if (parameter.kind == ParamKind::OutInt && parameter.sizeParam != nodeagent::kNoParam) {
            LONG bound = arguments[static_cast<std::size_t>(parameter.sizeParam)].integer;
            fuzz::Require(arguments[i].integer >= 0 && arguments[i].integer <= bound,
                          "a returned length beyond its array", arguments[i].integer);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Two bytes are needed: one chooses the surface and one the number.
    if (size < 2) {
        return 0;
    }
    ByteView body(data + 2, size - 2);
    // Mod 4 sends every first byte to some surface; 3, 7, 11 and so on all fall to reply decoding.
    switch (data[0] % 4) {
    case 0:
        Dispatch(data[1], body);
        break;
    case 1:
        DispatchCallback(data[1], body);
        break;
    case 2:
        ServeAndDecode(AnyOperation(data[1]), body);
        break;
    default:
        DecodeReply(AnyOperation(data[1]), body);
        break;
    }
    return 0;
}
