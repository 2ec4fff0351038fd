#include "run/protected_files.h"

namespace quorvel {

void ProtectedFiles::addInput(const FileIdentity& identity, std::string what) {
  inputs_.push_back({identity, std::move(what)});
}

void ProtectedFiles::addPage(const FileIdentity& identity,
                             std::int64_t pageNumber) {
  pages_.insert({keyOf(identity), pageNumber});
}

void ProtectedFiles::addMap(const FileIdentity& identity, std::string what) {
  maps_.insert({keyOf(identity), std::move(what)});
}

void ProtectedFiles::removeMap(const FileIdentity& identity) {
  maps_.erase(keyOf(identity));
}

std::optional<std::string> ProtectedFiles::refusal(
    const FileIdentity& target,
    const std::optional<FileIdentity>& table) const {
  for (const auto& [identity, what] : inputs_) {
    if (identity.sameFileAs(target)) return "refused: it is " + what;
  }
  if (table && table->sameFileAs(target)) {
    return "refused: it is the manufacturer table";
  }
  auto page = pages_.find(keyOf(target));
  if (page != pages_.end()) {
    return "refused: it is page " + std::to_string(page->second) +
           " of this run";
  }
  auto map = maps_.find(keyOf(target));
  if (map != maps_.end()) {
    return "refused: it is " + map->second + " of this run";
  }
  return std::nullopt;
}

Status ProtectedFiles::check(FileSystem& files, const std::string& path,
                             ManufacturerTable& table) const {
  FileIdentity existing;
  if (!files.identityOf(path, &existing).isOk()) return Status::ok();
  if (std::optional<std::string> why = refusal(existing, table.identity())) {
    return Status::error(path, *why);
  }
  return Status::ok();
}

}  // namespace quorvel
