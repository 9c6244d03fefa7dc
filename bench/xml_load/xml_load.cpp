// Loading one catalogue-sized XML file three ways in the same run: a bare pugixml
// parse of the bytes read from disk (the reference), the node reader, and the
// document model (own tokenizer, shared nodes, wide texts).
#include "data_access/node_reader.h"
#include "data_access/xml_document.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A file shaped like an object catalogue: objects with attributes, states and texts.
const std::string& sample_path()
{
    // The file is generated once per process, on the first call, replacing one left by an earlier
    // run. The stream's destructor flushes and closes it as the lambda returns, before a caller
    // can open the path.
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "korvo_bench_xml_load.xml";
        std::ofstream out(file, std::ios::binary);
        // Binary mode writes the byte order mark and the \r\n pairs exactly as given on every
        // platform.
        out << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<objs>\r\n";
        for (int i = 0; i < 2000; ++i) {
            out << "  <obj name=\"object_" << i << "\" kind=\"static\" title=\"\xD0\x9B\xD0\xB0\xD0\xBC\xD0\xBF\xD0\xB0 "
                << i << "\" keys=\"lamp;light;&amp;\">\r\n";
            // Each object holds three states and a tooltip, so 2000 objects make 2000 × 5 = 10,000
            // elements below the root.
            for (int s = 0; s < 3; ++s)
                out << "    <state_" << s << " presentation=\"data/gui/objects/obj_" << i << "_" << s
                    << ".png\" offset=\"1.5; -2\" enabled=\"true\"/>\r\n";
            out << "    <tooltip>A tooltip text for object " << i << " &lt;with&gt; entities</tooltip>\r\n";
            out << "  </obj>\r\n";
        }
        out << "</objs>";
        return file.string();
    }();
    return path;
}

std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The buffer gets its full size up front and is filled by one read; file_size throws if the
    // file does not exist.
    std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(path)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

void BM_PugixmlBareParse(benchmark::State& state)
{
    const std::string& path = sample_path();
    for (auto _ : state) {
        // The file is read anew in each iteration, since the other two loaders take a path and pay
        // for the disk access as well.
        const std::string bytes = read_bytes(path);
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_buffer(bytes.data(), bytes.size()));
    }
    // All three benchmarks count the size of the same file per iteration, so their byte rates
    // compare directly.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_PugixmlBareParse)->Unit(benchmark::kMillisecond);

void BM_NodeReaderLoad(benchmark::State& state)
{
    const std::string& path = sample_path();
    for (auto _ : state) {
        // A new reader per iteration puts building and releasing its tree into the measurement.
        korvo::engine::xml::PugiXmlNodeReader reader;
        benchmark::DoNotOptimize(reader.load(path));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_NodeReaderLoad)->Unit(benchmark::kMillisecond);

void BM_XmlDocumentLoad(benchmark::State& state)
{
    const std::string& path = sample_path();
    for (auto _ : state) {
        // The document is destroyed at the end of each iteration, so freeing its nodes is timed
        // too.
        korvo::engine::XmlDocument doc;
        benchmark::DoNotOptimize(doc.load(path));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_XmlDocumentLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
