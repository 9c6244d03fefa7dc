// MD5 throughput of our digest against OpenSSL's on the same 64 MiB buffer.
#include "k/crypt/md5.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t buffer_size = 64u << 20;

// Filled by the first caller and then shared, so both digests read the same bytes and the filling
// is never timed. The generator starts from a fixed value, which makes the bytes the same in every
// run.
const std::vector<unsigned char>& input()
{
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> b(buffer_size);
        std::uint32_t x = 12345;
        for (auto& c : b) {
            // Unsigned arithmetic wraps at 32 bits, as the generator needs; each byte is taken
            // from bits 16 to 23 of the state.
            x = x * 1103515245u + 12345u;
            c = static_cast<unsigned char>(x >> 16);
        }
        return b;
    }();
    return bytes;
}

void BM_korvo_md5(benchmark::State& state)
{
    const auto& bytes = input();
    korvo::crypt::Md5 md5;
    for (auto _ : state) {
        // Starts the digest afresh, so that iterations don't run on into one another.
        md5.init();
        md5.update(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(md5.finish());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.size());
}

void BM_openssl_md5(benchmark::State& state)
{
    const auto& bytes = input();
    // One context serves all iterations, so its allocation stays out of the time;
    // EVP_DigestInit_ex restarts it each round.
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
        EVP_DigestUpdate(ctx, bytes.data(), bytes.size());
        EVP_DigestFinal_ex(ctx, digest, &length);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes.size());
}

} // namespace

BENCHMARK(BM_openssl_md5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_korvo_md5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
