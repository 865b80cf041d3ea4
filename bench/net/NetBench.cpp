// CRC-32 beside zlib's crc32 (goal: at least as fast), both our paths: the
// carry-less multiplication fold and the eight-byte tables. AES beside
// OpenSSL's ECB on the same blocks: one call with its key set-up (the way
// the codec enciphers a packet) and bulk enciphering under a key set once;
// OpenSSL keeps one context throughout. Which OpenSSL path runs (AES-NI,
// vector permutation or tables) follows OPENSSL_ia32cap: bench/run.sh runs
// this program under each.
//
// Every pair checks once, before timing, that both sides give the same bytes;
// a benchmark whose sides differ is reported as an error instead of a time.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <memory>
#include <vector>

#include "net/AesCipher.h"
#include "net/Crc32.h"

namespace {

std::vector<uint8_t> Data(size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i * 131 + 7);
    return data;
}

// --- CRC-32 ---------------------------------------------------------------

uint32_t ZlibCrc(const std::vector<uint8_t>& data) { return uint32_t(::crc32(0, data.data(), uInt(data.size()))); }

bool CrcAgrees(benchmark::State& state, uint32_t ours, const std::vector<uint8_t>& data) {
    if (ours == ZlibCrc(data)) return true;
    state.SkipWithError("CRC-32 differs from zlib's");
    return false;
}

void BM_Crc32(benchmark::State& state) {
    auto data = Data(size_t(state.range(0)));
    const net::CCrc32& crc = net::SharedCrc32();
    if (!CrcAgrees(state, crc.Compute(data.data(), data.size()), data)) return;
    for (auto _ : state) benchmark::DoNotOptimize(crc.Compute(data.data(), data.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_Crc32Table(benchmark::State& state) {
    auto data = Data(size_t(state.range(0)));
    const net::CCrc32& crc = net::SharedCrc32();
    auto table = [&] { return ~crc.UpdateCrcByTable(data.data(), data.size(), 0xFFFFFFFFu); };
    if (!CrcAgrees(state, table(), data)) return;
    for (auto _ : state) benchmark::DoNotOptimize(table());
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ZlibCrc32(benchmark::State& state) {
    auto data = Data(size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ZlibCrc(data));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// --- AES ------------------------------------------------------------------

const uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

// Our buffer call fills the input up with zero bytes to one block more than
// its whole blocks; OpenSSL enciphers that same padded input.
struct AesWork {
    std::vector<uint8_t> input;
    std::vector<uint8_t> padded;
    std::vector<uint8_t> out;

    explicit AesWork(size_t size) : input(Data(size)), padded(input), out(16 * (size / 16 + 1)) {
        padded.resize(out.size(), 0);
    }
};

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

Context NewContext() {
    Context ctx(EVP_CIPHER_CTX_new());
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    return ctx;
}

void OpenSslEncrypt(EVP_CIPHER_CTX* ctx, const std::vector<uint8_t>& padded, uint8_t* out) {
    int n = 0;
    EVP_EncryptUpdate(ctx, out, &n, padded.data(), int(padded.size()));
}

void OursEncrypt(const net::CAesCipher& aes, const AesWork& work, uint8_t* out) {
    size_t size = 0;
    aes.EncryptBuffer(work.input.data(), work.input.size(), out, &size);
}

bool AesAgrees(benchmark::State& state, const AesWork& work) {
    net::CAesCipher aes;
    aes.SetKey(kKey, 128);
    std::vector<uint8_t> ours(work.out.size());
    std::vector<uint8_t> theirs(work.out.size());
    OursEncrypt(aes, work, ours.data());
    OpenSslEncrypt(NewContext().get(), work.padded, theirs.data());
    if (ours == theirs) return true;
    state.SkipWithError("AES output differs from OpenSSL's");
    return false;
}

void BM_AesCall(benchmark::State& state) {
    AesWork work(size_t(state.range(0)));
    if (!AesAgrees(state, work)) return;
    net::CAesCipher aes;
    for (auto _ : state) {
        aes.SetKey(kKey, 128);
        OursEncrypt(aes, work, work.out.data());
        benchmark::DoNotOptimize(work.out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OpenSslEcbCall(benchmark::State& state) {
    AesWork work(size_t(state.range(0)));
    if (!AesAgrees(state, work)) return;
    Context ctx = NewContext();
    for (auto _ : state) {
        // The same context, keyed again: no allocation, only the key schedule.
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, kKey, nullptr);
        OpenSslEncrypt(ctx.get(), work.padded, work.out.data());
        benchmark::DoNotOptimize(work.out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_AesBulk(benchmark::State& state) {
    AesWork work(size_t(state.range(0)));
    if (!AesAgrees(state, work)) return;
    net::CAesCipher aes;
    aes.SetKey(kKey, 128);
    for (auto _ : state) {
        OursEncrypt(aes, work, work.out.data());
        benchmark::DoNotOptimize(work.out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OpenSslEcbBulk(benchmark::State& state) {
    AesWork work(size_t(state.range(0)));
    if (!AesAgrees(state, work)) return;
    Context ctx = NewContext();
    for (auto _ : state) {
        OpenSslEncrypt(ctx.get(), work.padded, work.out.data());
        benchmark::DoNotOptimize(work.out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

BENCHMARK(BM_Crc32)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_Crc32Table)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_ZlibCrc32)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_AesCall)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_OpenSslEcbCall)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_AesBulk)->Arg(4096);
BENCHMARK(BM_OpenSslEcbBulk)->Arg(4096);

} // namespace
