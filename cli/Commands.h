#pragma once

#include <span>
#include <string>

// The commands of quarvel, each given the words after its name and giving the
// exit status. slice, upload and mail are quarvel-full's.
namespace quarvel::cli {

int sliceCommand(std::span<const std::string> words);
int spliceCommand(std::span<const std::string> words);
int infoCommand(std::span<const std::string> words);
int verifyCommand(std::span<const std::string> words);
int repairCommand(std::span<const std::string> words);
int uploadCommand(std::span<const std::string> words);
int mailCommand(std::span<const std::string> words);

} // namespace quarvel::cli
