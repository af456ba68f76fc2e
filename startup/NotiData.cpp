/*
 * Stores the name and path; evUrl starts out empty.
 */
#include "startup/NotiData.h"

NotiData::NotiData(std::string name, std::string path) : evName(std::move(name)), evPath(std::move(path)) {}
