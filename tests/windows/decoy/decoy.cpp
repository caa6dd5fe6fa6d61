// An executable whose manifest names every value the resource checker looks
// for only in a comment or under the wrong element.
int main()
{
    return 0;
}
