#pragma once

#include <optional>
#include <string_view>

namespace norvalis {

// A circuit-breaker named by curve and rating, as electricians write it ("B32", "c16").
class ProtectiveDevice {
public:
    // nullopt unless the text is a curve B, C or D followed by a rating of 6 to 63 A.
    static std::optional<ProtectiveDevice> parse(std::string_view text);

    char curve() const { return curve_; }
    int rating() const { return rating_; }
    // The highest earth fault loop impedance at which the breaker still disconnects in time.
    double maximumZs() const;

private:
    ProtectiveDevice(char curve, int rating) : curve_(curve), rating_(rating) {}

    char curve_;
    int rating_;
};

} // namespace norvalis
