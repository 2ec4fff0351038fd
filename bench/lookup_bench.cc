// The cost of one maker lookup with a small and a full-size table, by key
// and by a record's octets: the table's version is checked through the
// file watch (on disk where there is none), and the index makes the rest
// independent of the table's size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "input/manufacturer_table.h"

namespace {

std::string writeTable(int pairs) {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("quorvel-bench-" + std::to_string(::getpid()) + "-" +
                       std::to_string(pairs) + ".dat"))
                         .string();
  std::ofstream out(path);
  char key[16];
  for (int i = 0; i < pairs; ++i) {
    std::snprintf(key, sizeof key, "%06x", (i * 2654435761u) & 0xffffff);
    out << "// pair " << i << "\n" << key << "\nMaker " << i << ", Inc.\n";
  }
  out << "000625\nLinksys\n";
  return path;
}

void lookup(benchmark::State& state) {
  const std::string path = writeTable(static_cast<int>(state.range(0)));
  quorvel::SystemFileSystem files;
  quorvel::ManufacturerTable table(files, path);
  std::string_view name;
  if (!table.lookupManufacturer("000625", &name).isOk()) {  // builds the index
    state.SkipWithError("no table");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.lookupManufacturer("000625", &name));
    benchmark::DoNotOptimize(table.lookupManufacturer("ffffff", &name));
  }
  state.SetItemsProcessed(state.iterations() * 2);
  std::filesystem::remove(path);
}
BENCHMARK(lookup)->Arg(10)->Arg(32000);

void lookupByOctets(benchmark::State& state) {
  const std::string path = writeTable(static_cast<int>(state.range(0)));
  quorvel::SystemFileSystem files;
  quorvel::ManufacturerTable table(files, path);
  quorvel::AccessPointRecord known, unknown;
  known.macOctets = {"00", "06", "25", "01", "02", "03"};
  unknown.macOctets = {"ff", "ff", "ff", "01", "02", "03"};
  std::string_view name;
  if (!table.lookupManufacturer(known, &name).isOk()) {  // builds the index
    state.SkipWithError("no table");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.lookupManufacturer(known, &name));
    benchmark::DoNotOptimize(table.lookupManufacturer(unknown, &name));
  }
  state.SetItemsProcessed(state.iterations() * 2);
  std::filesystem::remove(path);
}
BENCHMARK(lookupByOctets)->Arg(10)->Arg(32000);

}  // namespace

BENCHMARK_MAIN();
