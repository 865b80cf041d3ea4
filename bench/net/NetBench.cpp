// CRC-32 beside zlib's crc32 (goal: at least as fast), and one AES call of
// 16 to 256 bytes including its key set-up beside OpenSSL's ECB.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <vector>

#include "net/AesCipher.h"
#include "net/Crc32.h"

namespace {

std::vector<uint8_t> Data(size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i * 131 + 7);
    return data;
}

void BM_Crc32(benchmark::State& state) {
    auto data = Data(size_t(state.range(0)));
    const net::CCrc32& crc = net::SharedCrc32();
    for (auto _ : state) benchmark::DoNotOptimize(crc.Compute(data.data(), data.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ZlibCrc32(benchmark::State& state) {
    auto data = Data(size_t(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(::crc32(0, data.data(), uInt(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

const uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

void BM_AesCall(benchmark::State& state) {
    auto data = Data(size_t(state.range(0)));
    std::vector<uint8_t> out(data.size() + 16);
    for (auto _ : state) {
        net::CAesCipher aes;
        aes.SetKey(kKey, 128);
        size_t size = 0;
        aes.EncryptBuffer(data.data(), data.size(), out.data(), &size);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OpenSslEcbCall(benchmark::State& state) {
    auto data = Data(size_t(state.range(0)));
    std::vector<uint8_t> out(data.size() + 16);
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        int n = 0;
        EVP_EncryptUpdate(ctx, out.data(), &n, data.data(), int(data.size()));
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

BENCHMARK(BM_Crc32)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_ZlibCrc32)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_AesCall)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_OpenSslEcbCall)->Arg(16)->Arg(64)->Arg(256);

} // namespace
