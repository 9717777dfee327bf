#pragma once

// The table of resources embedded at build time (generated from the resources/ folder).
namespace tkmv {

struct EmbeddedResource {
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const unsigned kEmbeddedResourceCount;

}  // namespace tkmv
