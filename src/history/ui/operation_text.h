// The words a snapshot keeps for the operation it was taken before ("Restore defaults (image 2)",
// "Assign profile 1 button 4") are the same in every language: they are stored in the snapshot
// files and read by tkmvctl. The window shows them in the current language: each form of words
// the program writes has a text key, the parts that vary (a number, a file name, a time) are
// carried over. Words of no known form (a tkmvctl command line) are shown as they are.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>

namespace tkmv {

// The text of a key in the current language.
using OperationTexts = std::function<QString(std::string_view key)>;

QString OperationText(const std::string& words, const OperationTexts& texts);

}  // namespace tkmv
