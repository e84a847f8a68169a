#pragma once
// A small, tolerant scan of XML text into its tags and their attributes, for
// metadata embedded in image files. It builds no tree and checks no
// structure: start, end and empty-element tags come out in document order,
// with namespace prefixes dropped and entities decoded. Comments,
// declarations and CDATA are skipped; the scan stops at malformed text.
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "XString.h"

class XXmlTagScanner {
public:
    struct Tag {
        XString itsName;
        std::vector<std::pair<XString, XString>> itsAttributes;
        bool itsIsEnd = false;    // </Name>
        bool itsIsEmpty = false;  // <Name ... />

        std::optional<XString> Find(std::string_view attribute) const;
    };

    static std::vector<Tag> Scan(std::string_view xml);
    // Replaces &amp; &lt; &gt; &quot; &apos; and numeric references (as UTF-8).
    static XString DecodeEntities(std::string_view text);
};
